/*
 * Checks how widgets take touches, draw themselves and are found by name. Touches enter through
 * the TouchDispatcher, mostly by touchPath and tap, and listeners on the widget write down what
 * reaches them, so that a whole touch can be compared as a short string such as "bmc". Drawing is
 * checked without a screen: a renderer that records its calls is handed straight to a widget's
 * draw. The last test looks widgets up in a tree with a hidden branch and reads the JSON dumped
 * from it.
 */
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UI.h"
#include "engine/ui/WidgetDump.h"

namespace {

using engine::Vec2;
using engine::ui::Widget;
using Type = Widget::TouchEventType;

// One letter for each touch event, so that a sequence reads as a string. The switch has no
// default, which lets a compiler warn about an event without a case; the return after it covers a
// value outside the enum.
const char* letter(Type t) {
    switch (t) {
        case Type::BEGAN:
            return "b";
        case Type::MOVED:
            return "m";
        case Type::ENDED:
            return "e";
        case Type::CANCELLED:
            return "c";
    }
    return "?";
}

// The rows below fill these fields by position, so a new or moved field changes the meaning of the
// plain true and false values in them without a compile error.
struct TouchCase {
    const char* why;
    bool checkBox;  // else a button
    bool enabled;
    bool covered;       // a touch-enabled panel above it
    bool coveredByArt;  // an image above it (images take no touches)
    bool parentHidden;
    std::vector<Vec2> path;
    // In the order of arrival: b for began, m for moved, e for ended, c for cancelled. Empty when
    // the touch never reaches the widget.
    const char* events;  // what the widget's touch listener hears
    bool acts;           // a button's ENDED, or a check box toggled
};

// The widget covers (100..200, 100..150).
const Vec2 kIn(150, 125), kIn2(190, 140), kOut(250, 125), kEdge(200, 150);

// UiTest supplies the running scene and WithParamInterface the row, so SetUp builds a new scene
// for each case.
class WidgetTouchTest : public UiTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(WidgetTouchTest, TouchReachesTheWidgetAsAFingerWould) {
    const TouchCase& c = GetParam();
    auto* parent = engine::Node::create();
    scene_->addChild(parent, 0);
    // Both branches are cast to Widget* because the conditional operator needs one common type,
    // and the two classes are siblings here.
    Widget* w = c.checkBox ? static_cast<Widget*>(engine::ui::CheckBox::create())
                           : static_cast<Widget*>(engine::ui::Button::create());
    // With the anchor at the lower left corner the position is that corner, which puts the widget
    // at exactly 100..200 by 100..150.
    w->setAnchorPoint(Vec2(0, 0));
    w->setPosition(100, 100);
    w->setContentSize(engine::Size(100, 50));
    w->setEnabled(c.enabled);
    parent->addChild(w);
    // The cover is added to the scene at order 1, above the parent at 0, and spans the test
    // points, so whether the touch gets through depends on the cover's kind alone. No row sets
    // both flags; if one did, the panel would win.
    if (c.covered || c.coveredByArt) {
        engine::ui::Widget* cover = c.covered ? static_cast<Widget*>(engine::ui::Layout::create())
                                              : static_cast<Widget*>(engine::ui::ImageView::create());
        cover->setAnchorPoint(Vec2(0, 0));
        cover->setContentSize(engine::Size(720, 1280));
        if (c.covered) cover->setTouchEnabled(true);
        scene_->addChild(cover, 1);
    }
    // The parent is hidden and not the widget, whose own flag stays on, so a hidden ancestor must
    // be enough to keep touches away.
    parent->setVisible(!c.parentHidden);

    std::string heard;
    bool acted = false;
    w->addTouchEventListener([&](engine::Ref* sender, Type t) {
        EXPECT_EQ(sender, w);
        heard += letter(t);
        if (t == Type::ENDED) acted = true;
    });
    // Null for a button, which also chooses the checks at the end.
    auto* box = dynamic_cast<engine::ui::CheckBox*>(w);
    std::string boxEvents;
    if (box)
        box->addEventListener([&](engine::Ref*, engine::ui::CheckBox::EventType t) {
            boxEvents += t == engine::ui::CheckBox::EventType::SELECTED ? "S" : "U";
        });

    touchPath(c.path);
    EXPECT_EQ(heard, c.events);
    // Holds for every row: a cancelled touch has to clear the highlight just as an ended one does.
    EXPECT_FALSE(w->isHighlighted());
    if (box) {
        // The box starts unselected, so one toggle leaves it selected and no toggle leaves it as
        // it was. The event string also catches a box that changes without telling its listener,
        // or tells it twice.
        EXPECT_EQ(box->isSelected(), c.acts);
        EXPECT_EQ(boxEvents, c.acts ? "S" : "");
    } else {
        EXPECT_EQ(acted, c.acts);
    }
}

// touchPath ends at the last point without another move, so a single point gives "be". From kIn to
// kOut gives "bmc", as the release is outside, and coming back to kIn2 gives "bmme": leaving the
// widget does not end the touch. A touch that begins at kOut stays unheard even after it moves
// inside, because the widget is chosen at the beginning.
INSTANTIATE_TEST_SUITE_P(
    Cases, WidgetTouchTest,
    ::testing::Values(
        TouchCase{"tap inside", false, true, false, false, false, {kIn}, "be", true},
        TouchCase{"the border counts as inside", false, true, false, false, false, {kEdge}, "be", true},
        TouchCase{"drag off and release outside: cancelled",
                  false,
                  true,
                  false,
                  false,
                  false,
                  {kIn, kOut},
                  "bmc",
                  false},
        TouchCase{"off and back on: ends inside",
                  false,
                  true,
                  false,
                  false,
                  false,
                  {kIn, kOut, kIn2},
                  "bmme",
                  true},
        TouchCase{"begins outside", false, true, false, false, false, {kOut, kIn}, "", false},
        TouchCase{"disabled", false, false, false, false, false, {kIn}, "", false},
        TouchCase{"under a touch-enabled panel", false, true, true, false, false, {kIn}, "", false},
        TouchCase{"under a plain image", false, true, false, true, false, {kIn}, "be", true},
        TouchCase{"parent hidden", false, true, false, false, true, {kIn}, "", false},
        TouchCase{"box: tap toggles", true, true, false, false, false, {kIn}, "be", true},
        TouchCase{
            "box: release outside keeps it", true, true, false, false, false, {kIn, kOut}, "bmc", false},
        TouchCase{"box: disabled", true, false, false, false, false, {kIn}, "", false},
        TouchCase{"box: covered", true, true, true, false, false, {kIn}, "", false},
        TouchCase{"box: parent hidden", true, true, false, false, true, {kIn}, "", false}),
    [](const ::testing::TestParamInfo<TouchCase>& info) {
        std::string name;
        // gtest accepts only letters, digits and underscores in a test's name, and the names in a
        // suite must differ, so keep each `why` distinct after this change: "box: tap toggles"
        // becomes "box__tap_toggles". The cast is needed because isalnum is undefined for negative
        // char values.
        for (const char* p = info.param.why; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

using WidgetStateTest = UiTest;

TEST_F(WidgetStateTest, AClippingPanelTakesTouchesOfItsChildrenOnlyInsideIt) {
    // A panel (100..200, 100..200) holding a button (150..250, 120..180), half outside it; the button
    // sits directly in the panel, or below plain nodes as the map's rows sit in the list's container.
    for (int plainBetween : {0, 2}) {
        SCOPED_TRACE(plainBetween);
        auto* panel = engine::ui::Layout::create();
        panel->setPosition(100, 100);
        panel->setContentSize(engine::Size(100, 100));
        scene_->addChild(panel);
        // Moves down one level with each plain node, so the button ends up in the panel itself or
        // two levels below it. The plain nodes stay at the origin, which leaves the button at the
        // same place in both passes.
        engine::Node* holder = panel;
        for (int i = 0; i < plainBetween; ++i) {
            auto* plain = engine::Node::create();
            plain->setContentSize(engine::Size(400, 400));  // a plain node's box never clips
            holder->addChild(plain);
            holder = plain;
        }
        auto* button = engine::ui::Button::create();
        button->setAnchorPoint(Vec2(0, 0));
        button->setPosition(50, 20);
        button->setContentSize(engine::Size(100, 60));
        holder->addChild(button);
        int acted = 0;
        // Adds 1 for an ENDED and 0 for the rest, so it counts the times the button acted.
        button->addTouchEventListener([&](engine::Ref*, Type t) { acted += t == Type::ENDED; });
        struct Case {
            bool clip;
            Vec2 at;
            int acts;
        };
        const Case cases[] = {
            {true, {175, 150}, 1},   // the half inside the panel
            {true, {225, 150}, 0},   // the half outside it: as if the button were not there
            {false, {225, 150}, 1},  // a panel that does not clip leaves the whole button touchable
        };
        for (const Case& c : cases) {
            // Clipping is switched on a panel already in the scene, so it has to be looked at when
            // the touch comes.
            panel->setClippingEnabled(c.clip);
            acted = 0;
            tap(c.at);
            EXPECT_EQ(acted, c.acts) << "clip " << c.clip << " at " << c.at.x;
        }
        // The next pass puts its button at the same place, so this panel must be gone or the two
        // would compete for the touch.
        panel->removeFromParent();
    }
}

TEST_F(WidgetStateTest, AButtonDisabledDuringATouchDoesNotAct) {
    auto* b = engine::ui::Button::create();
    b->setContentSize(engine::Size(100, 100));
    b->setPosition(100, 100);
    scene_->addChild(b);
    std::string heard;
    b->addTouchEventListener([&](engine::Ref*, Type t) { heard += letter(t); });
    // The touch is sent by hand because the button has to be disabled between its beginning and
    // its end. The release is inside the button, so the "c" comes from the disabling and not from
    // the place.
    auto* d = engine::TouchDispatcher::getInstance();
    d->touchBegan({100, 100});
    b->setEnabled(false);
    d->touchEnded({100, 100});
    EXPECT_EQ(heard, "bc");
}

// The renderer's texture parameter, whichever image type it takes.
template <class>
struct FirstParameter;
// Matches a pointer to a member function and picks out its first parameter type, so the override
// below keeps fitting when that type changes. It needs drawTexture to be a single, non-const
// function: an overload would make its address ambiguous, and a const one would match no
// definition.
template <class R, class C, class A, class... Rest>
struct FirstParameter<R (C::*)(A, Rest...)> {
    using type = A;
};
using TextureParameter = FirstParameter<decltype(&engine::Renderer::drawTexture)>::type;

// Records what a widget draws.
struct RecordingRenderer : engine::Renderer {
    // Filled together, one entry for each draw, so the same index in both lists belongs to the
    // same call.
    std::vector<engine::Rect> sources;
    std::vector<engine::Affine> transforms;
    void beginFrame(const engine::Color&) override {}
    void drawTexture(TextureParameter, const engine::Rect& src, const engine::Affine& world, float,
                     const engine::Color&) override {
        sources.push_back(src);
        transforms.push_back(world);
    }
    void fillRect(const engine::Affine&, const engine::Size&, const engine::Color&, float) override {}
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
};

TEST_F(WidgetStateTest, LoadingBarKeepsItsPercentInRangeAndShowsTheLeftPart) {
    // images/bar.png is 200 x 20; the bar is stretched to 400 x 20.
    struct Row {
        // A negative drawnWidth marks rows that must draw nothing. The NaN row is there because
        // NaN fails every ordered comparison, so a simple range check can let it through; it has
        // to be kept as 0.
        float set, kept, drawnWidth;  // drawnWidth: source pixels drawn, -1 for nothing
    } rows[] = {
        {0, 0, -1},       // empty: nothing drawn
        {50, 50, 100},    // half of the image, from its left edge
        {100, 100, 200},  // whole
        {-5, 0, -1},      // below the range
        {250, 100, 200},  // above it
        {std::nanf(""), 0, -1},
    };
    auto* bar = engine::ui::LoadingBar::create("images/bar.png");
    // A bar without its image would pass the empty rows for the wrong reason, so the image's own
    // width is checked before it is replaced.
    ASSERT_NE(bar->getContentSize().width, 0);
    bar->setContentSize(engine::Size(400, 20));
    for (const Row& r : rows) {
        bar->setPercent(r.set);
        EXPECT_EQ(bar->getPercent(), r.kept) << r.set;
        RecordingRenderer rec;
        // Drawn with the identity, so the recorded transform holds the bar's own stretch: 400 /
        // 200 = 2 across. At 50 percent the 100 source pixels then cover 200 points, half of the
        // bar.
        bar->draw(&rec, engine::Affine::identity(), 1);
        if (r.drawnWidth < 0) {
            EXPECT_TRUE(rec.sources.empty()) << r.set;
            continue;
        }
        ASSERT_EQ(rec.sources.size(), 1u) << r.set;
        EXPECT_EQ(rec.sources[0].origin.x, 0) << r.set;
        EXPECT_EQ(rec.sources[0].size.width, r.drawnWidth) << r.set;
        // Stretched at the whole bar's scale: the drawn part covers percent of the content width.
        EXPECT_FLOAT_EQ(rec.transforms[0].a * r.drawnWidth, 400 * r.kept / 100) << r.set;
    }
}

TEST_F(WidgetStateTest, FindVisibleWidgetSkipsHiddenOnesAndDumpShowsEachKind) {
    auto* hiddenPanel = engine::ui::Layout::create();
    scene_->addChild(hiddenPanel);
    hiddenPanel->setVisible(false);
    auto* hiddenBtn = engine::ui::Button::create();
    hiddenBtn->setName("btn");
    hiddenPanel->addChild(hiddenBtn);
    auto* shownBtn = engine::ui::Button::create("images/button.png", "images/box.png");
    shownBtn->setName("btn");
    shownBtn->setEnabled(false);
    scene_->addChild(shownBtn);
    // hiddenBtn's own flag is still on; it is passed over because its panel is hidden. shownBtn is
    // disabled and found all the same, so being enabled plays no part.
    EXPECT_EQ(engine::ui::findVisibleWidget(scene_, "btn"), shownBtn);
    EXPECT_EQ(engine::ui::findWidget<engine::ui::Button>(scene_, "btn"), hiddenBtn);
    // The name alone is not enough: both nodes called "btn" are buttons, so asking for a Text
    // gives nullptr.
    EXPECT_EQ(engine::ui::findWidget<engine::ui::Text>(scene_, "btn"), nullptr);
    EXPECT_EQ(engine::ui::findVisibleWidget(scene_, "nothing"), nullptr);

    auto* box = engine::ui::CheckBox::create();
    box->setName("box");
    box->setSelected(true);
    scene_->addChild(box);
    auto* text = engine::ui::TextBMFont::create("120", "fonts/none.fnt");
    text->setName("score");
    text->setScale(1.5f);
    scene_->addChild(text);

    // Lends its allocator to the values below, so it must outlive them; being declared first, it
    // is destroyed last.
    rapidjson::Document doc;
    doc.SetObject();
    rapidjson::Value widgets(rapidjson::kObjectType);
    engine::ui::dumpWidgets(scene_, widgets, doc.GetAllocator());
    // The first "btn" in depth-first order is the hidden one.
    ASSERT_TRUE(widgets.HasMember("btn"));
    EXPECT_FALSE(widgets["btn"]["visible"].GetBool());
    // The map has one entry for a name and "btn" went to the hidden button, so the shown one is
    // dumped by itself.
    rapidjson::Value shown = engine::ui::dumpWidget(*shownBtn, doc.GetAllocator());
    EXPECT_TRUE(shown["visible"].GetBool());
    EXPECT_FALSE(shown["enabled"].GetBool());
    // Disabled without a disabled image: the normal one is shown.
    EXPECT_STREQ(shown["image"].GetString(), "images/button.png");
    EXPECT_TRUE(widgets["box"]["selected"].GetBool());
    EXPECT_STREQ(widgets["score"]["text"].GetString(), "120");
    EXPECT_DOUBLE_EQ(widgets["score"]["scale"].GetDouble(), 1.5);
    EXPECT_FALSE(widgets["score"].HasMember("enabled"));
}

}  // namespace
