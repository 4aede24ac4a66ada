#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "UiTestSupport.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Platform.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"

namespace {

using engine::Vec2;
using engine::ui::ListView;

// A list 300 points tall at the origin with ten rows of 100 points: row i covers y from 200 - 100 i to
// 300 - 100 i while the list is not scrolled, and the list scrolls 700 points at most.
class ListViewTest : public UiTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        UiTest::SetUp();
        list_ = ListView::create();
        list_->setContentSize(engine::Size(400, 300));
        scene_->addChild(list_);
        for (int i = 0; i < 10; ++i) {
            auto* row = engine::ui::Layout::create();
            row->setContentSize(engine::Size(400, 100));
            // Rows like the level map's take touches themselves; plain ones leave them to the list.
            row->setTouchEnabled(GetParam());
            row->addTouchEventListener([this, i](engine::Ref*, engine::ui::Widget::TouchEventType t) {
                if (t == engine::ui::Widget::TouchEventType::CANCELLED) rowCancels_ += std::to_string(i);
            });
            list_->pushBackCustomItem(row);
        }
        list_->addEventListener([this](engine::Ref*, ListView::EventType t) {
            events_ += t == ListView::EventType::ON_SELECTED_ITEM_START ? "s" : "e";
            events_ += std::to_string(list_->getCurSelectedIndex());
        });
        list_->addScrollViewEventListener([this](engine::Ref*, ListView::ScrollEventType t) {
            if (t == ListView::ScrollEventType::SCROLL_TO_BOTTOM) ++toBottom_;
            if (t == ListView::ScrollEventType::SCROLLING) ++scrolling_;
        });
    }
    // A finger moving from y0 to y1 in `moves` frames, a frame stepped after each move.
    void drag(float y0, float y1, int moves) {
        auto* d = engine::TouchDispatcher::getInstance();
        d->touchBegan({50, y0});
        for (int i = 1; i <= moves; ++i) {
            d->touchMoved({50, y0 + (y1 - y0) * i / moves});
            frames(1);
        }
        d->touchEnded({50, y1});
    }

    ListView* list_ = nullptr;
    std::string events_, rowCancels_;
    int toBottom_ = 0, scrolling_ = 0;
};

TEST_P(ListViewTest, ATapSelectsTheRowUnderIt) {
    ASSERT_EQ(list_->getItemCount(), 10u);
    EXPECT_EQ(list_->getCurSelectedIndex(), -1);
    tap({50, 50});
    EXPECT_EQ(events_, "s2e2");
    // A finger that trembles less than the threshold still taps.
    events_.clear();
    touchPath({{50, 250}, {53, 256}, {51, 246}});
    EXPECT_EQ(events_, "s0e0");
    EXPECT_EQ(list_->getCurSelectedIndex(), 0);
    EXPECT_EQ(list_->getScrollOffset(), 0);
}

TEST_P(ListViewTest, ADragScrollsWithinBoundsAndSelectsNothing) {
    tap({50, 150});  // row 1 selected before
    events_.clear();
    drag(50, 250, 10);
    // Started on row 2: the start is reported, the end is not, and the earlier selection comes back.
    EXPECT_EQ(events_, "s2");
    EXPECT_EQ(list_->getCurSelectedIndex(), 1);
    if (GetParam()) {
        EXPECT_EQ(rowCancels_, "2");
    }
    EXPECT_GE(list_->getScrollOffset(), 200);  // the finger's travel, and a little inertia after it
    frames(120);
    EXPECT_FALSE(list_->isScrolling());
    const float rested = list_->getScrollOffset();
    EXPECT_GT(rested, 200);
    EXPECT_LT(rested, 700);
    EXPECT_GT(scrolling_, 0);

    // Far past the end: held at the bottom.
    drag(10, 290, 4);
    drag(10, 290, 4);
    drag(10, 290, 4);
    frames(120);
    EXPECT_EQ(list_->getScrollOffset(), 700);
    EXPECT_EQ(toBottom_, 1);
    // And back past the top.
    drag(290, 0, 2);
    drag(290, 0, 2);
    drag(290, 0, 2);
    frames(120);
    EXPECT_EQ(list_->getScrollOffset(), 0);
    EXPECT_EQ(events_.find('e'), std::string::npos);
}

TEST_P(ListViewTest, AGlideMovesAboutItsDistanceWithInertiaAndStopsAtTheBounds) {
    list_->glideBy(150);
    frames(1);
    // Not a jump: the list eases there over frames.
    EXPECT_GT(list_->getScrollOffset(), 0);
    EXPECT_LT(list_->getScrollOffset(), 60);
    list_->glideBy(100);  // a second notch while the first glides: they add up
    frames(240);
    EXPECT_FALSE(list_->isScrolling());
    EXPECT_NEAR(list_->getScrollOffset(), 250, 5);
    list_->glideBy(5000);
    frames(240);
    EXPECT_EQ(list_->getScrollOffset(), 700);
    EXPECT_EQ(toBottom_, 1);
    list_->glideBy(-5000);
    frames(240);
    EXPECT_EQ(list_->getScrollOffset(), 0);
    // A finger on the list holds it.
    engine::TouchDispatcher::getInstance()->touchBegan({50, 150});
    list_->glideBy(300);
    frames(60);
    EXPECT_EQ(list_->getScrollOffset(), 0);
    engine::TouchDispatcher::getInstance()->touchEnded({50, 150});
}

TEST_P(ListViewTest, ScrollToItemBringsTheRowIntoViewForATap) {
    list_->scrollToItem(9);
    EXPECT_EQ(list_->getScrollOffset(), 700);
    auto* row = list_->getItem(9);
    Vec2 centre = row->getWorldCenter();
    EXPECT_FLOAT_EQ(centre.y, 50);
    tap(centre);
    EXPECT_EQ(events_, "s9e9");
    // A row already in view does not move the list; one above it is brought down to the top.
    list_->scrollToItem(8);
    EXPECT_EQ(list_->getScrollOffset(), 700);
    list_->scrollToItem(3);
    EXPECT_EQ(list_->getScrollOffset(), 300);
    list_->scrollToItem(99);
    EXPECT_EQ(list_->getScrollOffset(), 300);
    // Rows scrolled out of the list's frame cannot be touched through it.
    events_.clear();
    tap({50, 350});
    EXPECT_EQ(events_, "");
}

TEST_P(ListViewTest, RemovingAllItemsEmptiesAndResets) {
    list_->scrollToItem(9);
    tap({50, 50});
    list_->removeAllItems();
    EXPECT_EQ(list_->getItemCount(), 0u);
    EXPECT_EQ(list_->getItem(0), nullptr);
    EXPECT_EQ(list_->getCurSelectedIndex(), -1);
    EXPECT_EQ(list_->getScrollOffset(), 0);
    events_.clear();
    tap({50, 250});
    EXPECT_EQ(events_, "");
}

using ListViewDrawTest = UiTest;

// A list 100 x 100 at (50, 50) in a 200 x 200 frame, three rows of 60 (red, green, red), scrolled 30
// down: row 0 sticks out above the list and row 2 below it; only their inside halves may show.
TEST_F(ListViewDrawTest, RowsHalfOutOfTheListShowOnlyTheirInsideHalf) {
    if (!engine::canDrawOffscreen()) GTEST_SKIP() << "this build cannot draw offscreen";
    auto renderer = engine::createOffscreenRenderer(200, 200, engine::Size(200, 200));
    ASSERT_TRUE(renderer);
    auto* list = ListView::create();
    list->setContentSize(engine::Size(100, 100));
    list->setPosition(50, 50);
    scene_->addChild(list);
    const engine::Color colours[] = {{255, 0, 0}, {0, 255, 0}, {255, 0, 0}};
    for (const auto& c : colours) {
        auto* row = engine::ui::Layout::create();
        row->setContentSize(engine::Size(100, 60));
        row->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
        row->setBackGroundColor(c);
        list->pushBackCustomItem(row);
    }
    list->setScrollOffset(30);

    struct Sample {
        const char* what;
        int y;  // design, at x = 100
        int red, green;
    };
    // Row 0 spans 120..180, row 1 60..120, row 2 0..60; the list 50..150.
    const Sample clipped[] = {
        {"row 0 above the list", 165, 0, 0}, {"row 0 inside", 135, 255, 0},      {"row 1", 90, 0, 255},
        {"row 2 inside", 55, 255, 0},        {"row 2 below the list", 35, 0, 0},
    };
    auto draw = [&](const Sample* samples, size_t n) {
        auto* director = engine::Director::getInstance();
        director->setRenderer(renderer.get());
        director->drawScene();
        director->setRenderer(nullptr);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->readPixels(px, w, h));
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = &px[(static_cast<size_t>(h - 1 - samples[i].y) * w + 100) * 4];
            EXPECT_EQ(p[0], samples[i].red) << samples[i].what;
            EXPECT_EQ(p[1], samples[i].green) << samples[i].what;
        }
    };
    draw(clipped, std::size(clipped));
    // Turned off from code, the rows show whole.
    list->setClippingEnabled(false);
    const Sample unclipped[] = {{"row 0 above the list", 165, 255, 0}, {"row 2 below the list", 35, 255, 0}};
    draw(unclipped, std::size(unclipped));
}

TEST_F(ListViewDrawTest, SceneFilesSayWhetherListsAndPanelsClip) {
    const testsupport::TempDir tmp("clip-scene");
    testsupport::writeFile(tmp.path() + "/clip.csb", R"({"size":[100,100],"root":{"type":"Node","children":[
        {"type":"ListView","name":"default_list","size":[10,10]},
        {"type":"ListView","name":"open_list","size":[10,10],"clip":false},
        {"type":"ListView","name":"odd_list","size":[10,10],"clip":3},
        {"type":"Layout","name":"default_panel","size":[10,10]},
        {"type":"Layout","name":"clip_panel","size":[10,10],"clip":true}]}})");
    engine::Node* root = engine::ui::SceneReader::createNode(tmp.path() + "/clip.csb");
    ASSERT_TRUE(root);
    const std::pair<const char*, bool> cases[] = {
        {"default_list", true},   {"open_list", false}, {"odd_list", true},
        {"default_panel", false}, {"clip_panel", true},
    };
    for (const auto& [name, clips] : cases) {
        auto* w = engine::ui::findWidget(root, name);
        ASSERT_TRUE(w) << name;
        EXPECT_EQ(w->isClippingEnabled(), clips) << name;
    }
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find("\"clip\" is not true or false"), std::string::npos) << logLines_[0];
}

INSTANTIATE_TEST_SUITE_P(Rows, ListViewTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "TouchableRows" : "PlainRows";
                         });

}  // namespace
