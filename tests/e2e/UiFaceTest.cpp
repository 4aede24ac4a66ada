// The runner's headless face of the UI on a fixture scene shown alone: taps through the real touch
// dispatch, a list's scroll-to-item, a drag, and the screens' part of the dump and trace.
#include <gtest/gtest.h>

#include <string>

#include "BinaryRun.h"

namespace {

const std::string kScene = std::string(VANTREL_FIXTURES) + "/scripts/flow_face.csb";

GameRun showScene(const std::string& script) {
    const testsupport::TempDir data("face-data");
    return runVantrel("--assets '" + std::string(VANTREL_ASSETS) + "' --data-dir '" + data.path() +
                          "' --scene '" + kScene + "' --frames 40",
                      script);
}

TEST(UiFaceTest, TapsActAsAFingerWouldAndTheDumpShowsTheWidgets) {
    SKIP_WITHOUT_PROGRAMS();
    GameRun run = showScene(
        "tap box_a\n"
        "tap box_off\n"    // disabled: takes no touch
        "tap box_under\n"  // under a panel that takes touches
        "tap-item lv_items 8\n"
        "drag 400 1150 400 700 5\n");  // leaves box_b before it lifts: cancelled, no toggle
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(run.dump.IsObject()) << run.output;
    const auto& layers = run.dump["ui"]["layers"];
    ASSERT_TRUE(layers.HasMember("flow_face.csb"));
    const auto& layer = layers["flow_face.csb"];
    EXPECT_TRUE(layer["visible"].GetBool());
    const auto& w = layer["widgets"];
    EXPECT_TRUE(w["box_a"]["selected"].GetBool());
    EXPECT_FALSE(w["box_b"]["selected"].GetBool());
    EXPECT_FALSE(w["box_off"]["selected"].GetBool());
    EXPECT_FALSE(w["box_off"]["enabled"].GetBool());
    EXPECT_FALSE(w["box_under"]["selected"].GetBool());
    EXPECT_FALSE(w["box_hidden"]["visible"].GetBool());
    // Item 8 lies below the list's view until the list scrolls to it; the items' boxes are listed under
    // the list only.
    EXPECT_FALSE(w.HasMember("box_item"));
    const auto& items = w["lv_items"]["items"];
    ASSERT_EQ(items.Size(), 10u);
    for (unsigned i = 0; i < items.Size(); ++i) EXPECT_EQ(items[i][0]["selected"].GetBool(), i == 8) << i;
    EXPECT_FALSE(run.dump["audio"]["playing"].GetBool());

    // The timeline played its whole range once from frame 0.
    int ended = 0;
    for (const auto& line : run.traceLines)
        ended += line.find("\"timeline\":") != std::string::npos &&
                 line.find("\"ended\":[0,30]") != std::string::npos;
    EXPECT_EQ(ended, 1);
}

TEST(UiFaceTest, ATapWithNothingToTouchIsAScriptError) {
    SKIP_WITHOUT_PROGRAMS();
    struct Case {
        const char* script;
        const char* named;
    } cases[] = {
        {"tap box_missing\n", "box_missing"},
        {"tap box_hidden\n", "box_hidden"},
        {"tap-item lv_items 10\n", "lv_items"},
        {"tap-item box_a 0\n", "box_a"},
    };
    for (const Case& c : cases) {
        GameRun run = showScene(c.script);
        EXPECT_EQ(run.status, 1) << c.script << run.output;
        EXPECT_NE(run.output.find("line 1"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
    }
}

TEST(UiFaceTest, ASceneFileThatIsNotThereEndsTheRunNamingIt) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir data("face-data");
    GameRun run = runVantrel("--assets '" + std::string(VANTREL_ASSETS) + "' --data-dir '" + data.path() +
                                 "' --scene no_such_layer.csb --frames 5",
                             "");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("no_such_layer.csb"), std::string::npos) << run.output;
}

}  // namespace
