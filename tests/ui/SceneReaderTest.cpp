/*
 * Runs scene files through the reader and checks what comes back: the node tree, the timeline, the
 * log lines and the validator's list of faults. One fixture file covers the good case; the other
 * tests write small files into a temporary directory and make it the asset root, which the next
 * test's SetUp sets back to the fixture scenes. createNode and createTimeline are called with the
 * same file name, and the timeline moves nodes once root->runAction has tied it to the tree. Lines
 * logged collect in logLines_, so a test that counts them clears it just before reading.
 */
#include <string>
#include <vector>

#include "TestSupport.h"
#include "UiTestSupport.h"
#include "engine/scene/Sprite.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/UI.h"

namespace {

using engine::ui::SceneReader;
namespace ui = engine::ui;

using SceneReaderTest = UiTest;

// Looks up a node by name and casts it to the wanted kind; a missing name or a wrong kind fails
// the test and gives nullptr. The checks are EXPECT_ ones because gtest's ASSERT_ returns without
// a value, which a function returning T* cannot do. After a failed lookup the cast of null is null
// again, so the second check fails too.
template <class T>
T* find(engine::Node* root, const char* name) {
    engine::Node* n = root->getName() == name ? root : root->findDescendantByName(name);
    EXPECT_NE(n, nullptr) << name;
    T* t = dynamic_cast<T*>(n);
    EXPECT_NE(t, nullptr) << name << " has the wrong kind";
    return t;
}

TEST_F(SceneReaderTest, ReadsEveryKindWithItsFields) {
    engine::Node* root = SceneReader::createNode("every_widget.csb");
    scene_->addChild(root);
    // The sink takes lines from any part of the engine, so the check looks for the reader's
    // "scene:" mark and does not ask for an empty log.
    for (const std::string& line : logLines_) EXPECT_EQ(line.find("scene:"), std::string::npos) << line;
    EXPECT_EQ(root->getContentSize().width, 720);  // the scene's size, as the root gives none

    auto* panel = find<ui::Layout>(root, "Panel_all");
    EXPECT_EQ(panel->getBackGroundColorType(), ui::Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(panel->getBackGroundColor(), engine::Color(11, 22, 55, 88));
    EXPECT_FALSE(panel->isTouchEnabled());

    auto* button = find<ui::Button>(root, "btn_ok");
    EXPECT_EQ(button->getContentSize(), engine::Size(120, 60));  // from its image
    EXPECT_EQ(button->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(button->getPosition(), engine::Vec2(360, 640));
    EXPECT_EQ(button->getLocalZOrder(), 3);
    EXPECT_EQ(button->getPressedFile(), "images/box.png");
    EXPECT_TRUE(button->isTouchEnabled());

    auto* box = find<ui::CheckBox>(root, "box_music");
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(box->getCrossFile(), "images/tick.png");

    auto* text = find<ui::Text>(root, "textMoves");
    EXPECT_EQ(text->getString(), "Moves");
    EXPECT_FALSE(text->isVisible());

    auto* score = find<ui::TextBMFont>(root, "fontLabel_score");
    EXPECT_EQ(score->getString(), "0");
    EXPECT_EQ(score->getFntFile(), "fonts/mini.fnt");
    EXPECT_EQ(score->getAnchorPoint(), engine::Vec2(0, 0.5f));

    auto* star = find<ui::ImageView>(root, "Image_star_left");
    EXPECT_EQ(star->getTextureRect().size, engine::Size(20, 10));
    // The content size stays at the size of the image part, 20 x 10; the scale of 2 is kept apart
    // and does not enter it.
    EXPECT_EQ(star->getContentSize(), engine::Size(20, 10));
    EXPECT_EQ(star->getScale(), 2);
    EXPECT_FALSE(star->isEnabled());

    auto* sprite = find<engine::Sprite>(root, "imageOne");
    EXPECT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getRotation(), 90);
    EXPECT_EQ(sprite->getOpacity(), 128);
    EXPECT_EQ(sprite->getTag(), 7);

    auto* bar = find<ui::LoadingBar>(root, "loadingBar_star");
    EXPECT_EQ(bar->getPercent(), 40);
    EXPECT_EQ(bar->getContentSize(), engine::Size(200, 20));

    auto* list = find<ui::ListView>(root, "lv_levels");
    // Stops the test when the count is off, since the lines below index items 0 and 1.
    ASSERT_EQ(list->getItemCount(), 2u);
    EXPECT_EQ(list->getItem(0)->getName(), "row_a");
    EXPECT_TRUE(list->getItem(0)->isTouchEnabled());
    EXPECT_EQ(list->getItemsMargin(), 5);
    EXPECT_EQ(static_cast<ui::Layout*>(list->getItem(1))->getBackGroundImageFile(), "images/bar.png");
    EXPECT_NE(ui::findWidget<ui::TextBMFont>(list, "num"), nullptr);

    auto* plain = find<engine::Node>(root, "Panel_plain");
    // find<engine::Node> accepts any kind of node, so this failed cast is what shows that no
    // widget was built here.
    EXPECT_EQ(dynamic_cast<ui::Widget*>(plain), nullptr);
    EXPECT_EQ(plain->getContentSize(), engine::Size(10, 20));

    std::vector<std::string> faults;
    // gtest builds the message only when the check fails, so front() is not called on the empty
    // list of a good file.
    EXPECT_TRUE(ui::validateSceneFile("every_widget.csb", faults)) << faults.front();
}

TEST_F(SceneReaderTest, TimelineOfTheFilePlaysItsAnimationsOnTheTree) {
    engine::Node* root = SceneReader::createNode("every_widget.csb");
    scene_->addChild(root);
    ui::ActionTimeline* timeline = SceneReader::createTimeline("every_widget.csb");
    root->runAction(timeline);
    EXPECT_EQ(timeline->getDuration(), 115);
    EXPECT_TRUE(timeline->IsAnimationInfoExists("hide"));
    ASSERT_TRUE(timeline->play("show", false));
    auto* panel = root->findDescendantByName("Panel_all");
    auto* button = root->findDescendantByName("btn_ok");
    auto* text = root->findDescendantByName("textMoves");
    // play applies the first frame of its range at once, so these values must be there before any
    // frame has run.
    EXPECT_EQ(panel->getPositionY(), 1280);
    EXPECT_EQ(panel->getOpacity(), 0);
    frames(10);
    EXPECT_TRUE(text->isVisible());
    // The timeline runs 60 frames a second, so 10 and then 35 steps of 1/60 s bring it to frame
    // 45.
    frames(35);
    EXPECT_EQ(timeline->getCurrentFrame(), 45);
    EXPECT_EQ(panel->getPositionY(), 0);
    EXPECT_EQ(panel->getOpacity(), 255);
    EXPECT_EQ(button->getScale(), 1);
    EXPECT_EQ(button->getRotation(), 90);
    ASSERT_TRUE(timeline->play("hide", false));
    frames(23);
    // "hide" takes the panel from 0 back to 1280 in a straight line over 45 frames, so 23 frames
    // in it stands at about 654.2. Stopping between two keys checks the interpolation, which the
    // end frame alone would not show.
    EXPECT_FLOAT_EQ(panel->getPositionY(), 1280 * 23.0f / 45);
}

// Each file is broken in one way; the reader logs one line naming the file and the fault, and gives
// what it could read.
struct BadFile {
    const char* why;
    const char* text;  // nullptr: no file at all
    // Part of the message, looked for in the logged line and again in the validator's first fault,
    // so both have to word it alike.
    const char* fault;
    const char* present;  // a widget that must still be there, or ""
    const char* absent;   // one that must not, or ""
    // Counted after loading: a track with a fault is dropped by itself. With keys at frames 10 and
    // 5 the "scale" track goes and the "opacity" track beside it stays, which leaves 1.
    size_t tracks;        // tracks the timeline keeps
};

// The rows differ in how much is lost. The first four leave no usable root, an unknown type takes
// its children with it, a negative size drops that one node, and a bad "pos" costs the field but
// keeps its node. A sibling named "good" shows that reading went on after the fault.
const BadFile kBadFiles[] = {
    {"missing", nullptr, "not found", "", "", 0},
    {"not JSON", "{\"root\": {\"type\": \"Node\",", "not JSON", "", "", 0},
    {"not an object", "[1, 2]", "not a JSON object", "", "", 0},
    {"no root", "{\"size\": [720, 1280]}", "no root node", "", "", 0},
    {"unknown type",
     R"({"root": {"type": "Node", "children": [{"type": "Gizmo", "name": "bad",
        "children": [{"type": "Button", "name": "under_bad"}]}, {"type": "Button", "name": "good"}]}})",
     "unknown node type \"Gizmo\"", "good", "under_bad", 0},
    {"negative size",
     R"({"root": {"type": "Node", "children": [{"type": "Layout", "name": "bad", "size": [-1, 5]},
        {"type": "Text", "name": "good", "text": "x"}]}})",
     "negative size", "good", "bad", 0},
    {"keys out of order",
     R"({"root": {"type": "Node", "children": [{"type": "Button", "name": "good"}]},
        "timeline": {"tracks": [{"node": "good", "property": "scale", "keys": [[10, 1], [5, 2]]},
                                {"node": "good", "property": "opacity", "keys": [[0, 0], [9, 255]]}]}})",
     "keys out of order at frame 5", "good", "", 1},
    {"bad field type",
     R"({"root": {"type": "Node", "children": [{"type": "Button", "name": "good", "pos": "here"}]}})",
     "\"pos\" is not two numbers", "good", "", 0},
};

// Each row goes through createNode, createTimeline and validateSceneFile under one file name. The
// first two must share a single log line, and the validator must report the same fault in its own
// list.
TEST_F(SceneReaderTest, ABrokenFileIsLoggedOnceAndGivesWhatItCould) {
    const testsupport::TempDir dirDir("scenes");
    const std::string& dir = dirDir.path();
    engine::FileUtils::getInstance()->setAssetRoot(dir);
    for (const BadFile& b : kBadFiles) {
        // The row's index makes the name, "bad_0.csb" for the first. The subtraction works because
        // b is a reference into kBadFiles; with a copy it would have no meaning.
        const std::string name = std::string("bad_") + std::to_string(&b - kBadFiles) + ".csb";
        if (b.text) testsupport::writeFile(dir + "/" + name, b.text);
        logLines_.clear();
        engine::Node* root = SceneReader::createNode(name);
        ui::ActionTimeline* timeline = SceneReader::createTimeline(name);
        ASSERT_NE(root, nullptr) << b.why;
        // Once per file, not once per use; images and fonts log on their own.
        std::vector<std::string> lines;
        // rfind with position 0 can match only at the very start, so this picks the lines that
        // begin with "scene:".
        for (const std::string& line : logLines_)
            if (line.rfind("scene:", 0) == 0) lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u) << b.why;
        EXPECT_NE(lines[0].find(name), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(b.fault), std::string::npos) << b.why << ": " << lines[0];
        // An empty string means the row has nothing to look for, so its first character decides.
        if (*b.present) {
            EXPECT_NE(root->findDescendantByName(b.present), nullptr) << b.why;
        }
        if (*b.absent) {
            EXPECT_EQ(root->findDescendantByName(b.absent), nullptr) << b.why;
        }
        // Whatever is left plays without harm.
        root->runAction(timeline);
        // The range loops over frames 0 to 100, and ten steps of 0.5 s are 300 frames, so it goes
        // round three times and passes the end more than once.
        timeline->gotoFrameAndPlay(0, 100, true);
        for (int i = 0; i < 10; ++i) timeline->step(0.5f);
        EXPECT_EQ(timeline->getTracksCount(), b.tracks) << b.why;
        std::vector<std::string> faults;
        EXPECT_FALSE(ui::validateSceneFile(name, faults)) << b.why;
        ASSERT_FALSE(faults.empty());
        EXPECT_NE(faults[0].find(b.fault), std::string::npos) << faults[0];
        // A looping range does not end by itself, so the action is taken off before the next row
        // builds its own tree.
        root->stopAllActions();
    }
}

// The file is well formed and its faults lie in what it refers to: an image, a font and a node
// name that do not exist. The validator goes on after the first one and lists the nodes' faults in
// file order, then the track's.
TEST_F(SceneReaderTest, ValidationNamesMissingImagesFontsAndUnknownTrackNodes) {
    const testsupport::TempDir dirDir("scenes");
    const std::string& dir = dirDir.path();
    engine::FileUtils::getInstance()->setAssetRoot(dir);
    testsupport::writeFile(dir + "/v.csb", R"({"root": {"type": "Node", "children": [
        {"type": "Button", "name": "b", "image": "images/nope.png"},
        {"type": "TextBMFont", "name": "t", "font": "fonts/nope.fnt"}]},
        "timeline": {"tracks": [{"node": "ghost", "property": "visible", "keys": [[0, true]]}]}})");
    std::vector<std::string> faults;
    EXPECT_FALSE(ui::validateSceneFile("v.csb", faults));
    // The exact count also shows that no fault is reported twice, and it guards the three lookups
    // below.
    ASSERT_EQ(faults.size(), 3u);
    EXPECT_NE(faults[0].find("images/nope.png"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("fonts/nope.fnt"), std::string::npos) << faults[1];
    EXPECT_NE(faults[2].find("ghost"), std::string::npos) << faults[2];
}

}  // namespace

namespace {

// A root node with `children` plain nodes under it, padded with blanks to `size` bytes when given.
std::string wideScene(int children, size_t size = 0) {
    std::string text = R"({"root":{"type":"Node","name":"root","children":[)";
    // A comma goes before each child but the first, as JSON allows none after the last.
    for (int i = 0; i < children; ++i) text += std::string(i ? "," : "") + R"({"type":"Node"})";
    text += "]}}";
    // Blanks after the closing brace are valid JSON, so padding changes the size and nothing else.
    // The test before the subtraction matters because both sizes are unsigned: for a text already
    // longer than `size` the difference would wrap to a huge number.
    if (text.size() < size) text.append(size - text.size(), ' ');
    return text;
}

}  // namespace

// The caps are far above the shipped game's largest screen (38 nodes, 13 KiB); a file over one is
// refused whole with one line, and reads as an empty node.
TEST_F(SceneReaderTest, AFileOverTheNodeOrSizeCapIsRefusedWithOneLine) {
    const testsupport::TempDir dirDir("scenes");
    engine::FileUtils::getInstance()->setAssetRoot(dirDir.path());
    // Each cap is tried at its limit and one past it. The root counts as a node, so 9999 children
    // make exactly 10000 and pass, while 10000 children make 10001. For the size, 2 << 20 is
    // 2097152 bytes, which still passes; one byte more does not.
    const struct {
        const char* file;
        std::string text;
        const char* fault;  // "" when the file is read
    } cases[] = {
        {"nodes_at_cap.csb", wideScene(9999), ""},
        {"nodes_over_cap.csb", wideScene(10000), "more than 10000 nodes (the cap of a scene file)"},
        {"size_at_cap.csb", wideScene(1, 2 << 20), ""},
        {"size_over_cap.csb", wideScene(1, (2 << 20) + 1), "over the 2 MiB cap of scene files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::writeFile(dirDir / c.file, c.text);
        logLines_.clear();
        engine::Node* root = SceneReader::createNode(c.file);
        if (!*c.fault) {
            EXPECT_TRUE(logLines_.empty()) << logLines_.front();
            // The name comes from the file, so it tells a scene that was read from the empty node
            // given for a refused one.
            EXPECT_EQ(root->getName(), "root");
            continue;
        }
        // All lines count here, not just the reader's, because these scenes name no image or font
        // that could log.
        ASSERT_EQ(logLines_.size(), 1u);
        EXPECT_EQ(logLines_[0].rfind(std::string("scene: ") + c.file + ": ", 0), 0u) << logLines_[0];
        EXPECT_NE(logLines_[0].find(c.fault), std::string::npos) << logLines_[0];
        EXPECT_TRUE(root->getChildren().empty());
        std::vector<std::string> faults;
        EXPECT_FALSE(ui::validateSceneFile(c.file, faults));
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
    }
}

// A list's items are laid out once, at the end of the build: positions, scroll range and taps must be
// right before any frame has run. Items of 100, 50 (anchored at its centre), 80 and 120 points with a
// margin of 5 make 365 points in a 300-point list: it scrolls 65, and the top item starts at the top.
TEST_F(SceneReaderTest, AListIsLaidOutRightAtTheEndOfTheBuild) {
    const testsupport::TempDir dirDir("scenes");
    engine::FileUtils::getInstance()->setAssetRoot(dirDir.path());
    testsupport::writeFile(dirDir / "list.csb", R"({"root":{"type":"Node","children":[
        {"type":"ListView","name":"list","size":[400,300],"margin":5,"children":[
            {"type":"Layout","name":"a","size":[400,100]},
            {"type":"Layout","name":"b","size":[200,50],"anchor":[0.5,0.5]},
            {"type":"Node","name":"plain"},
            {"type":"Layout","name":"c","size":[400,80]},
            {"type":"Layout","name":"d","size":[400,120]}]}]}})");
    engine::Node* root = SceneReader::createNode("list.csb");
    scene_->addChild(root);
    auto* list = find<ui::ListView>(root, "list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItemCount(), 4u) << "a plain node is no item";
    EXPECT_FLOAT_EQ(list->getMaxScrollOffset(), 65);
    // Rows go down from the top edge at 300, with y pointing up: a at 300 - 100 = 200, b at 200 -
    // 5 - 50 = 145, c at 145 - 5 - 80 = 60, d at 60 - 5 - 120 = -65. The plain node between b and
    // c takes neither height nor margin. The last value is the scroll range with its sign turned.
    const struct {
        const char* name;
        float bottom;  // of its box, in the list
    } rows[] = {{"a", 200}, {"b", 145}, {"c", 60}, {"d", -65}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto* item = find<ui::Widget>(root, r.name);
        ASSERT_NE(item, nullptr);
        // The item's own origin is its lower left corner whatever its anchor, so b can be compared
        // like the others.
        EXPECT_FLOAT_EQ(list->convertToNodeSpace(item->convertToWorldSpace(engine::Vec2())).y, r.bottom);
    }
    std::string events;
    // Each event adds the index selected at that moment. A tap sends two, so tapping a gives "00"
    // and c gives "22"; c is item 2 because the plain node is not counted.
    list->addEventListener([&](engine::Ref*, ui::ListView::EventType) {
        events += std::to_string(list->getCurSelectedIndex());
    });
    tap(find<ui::Widget>(root, "a")->getWorldCenter());
    tap(find<ui::Widget>(root, "c")->getWorldCenter());
    EXPECT_EQ(events, "0022");
}
