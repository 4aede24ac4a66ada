#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "RecordingRenderer.h"
#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/services/FileUtils.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonNode.h"

#ifdef VANTREL_HAVE_SDL
#include "engine/render/SdlRenderer.h"
#endif

using engine::Affine;
using engine::RefPtr;
using engine::SkeletonNode;
using engine::Vec2;

namespace {

class SkeletonTest : public testsupport::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setAssetRoot(VANTREL_FIXTURES);
        engine::SkeletonData::purgeCache();
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { logs.push_back(line); });
    }

    RefPtr<SkeletonNode> unit(float scale = 1.0f) {
        return SkeletonNode::createWithFiles("skeleton/unit.json", "skeleton/unit.atlas", scale);
    }

    // Records call-backs as "complete:NAME" and "event:NAME=VALUE", each prefixed with the step index.
    void record(SkeletonNode* node) {
        node->onComplete = [this](const std::string& a) {
            calls.push_back(std::to_string(step) + " complete:" + a);
        };
        node->onEvent = [this](const std::string& n, const std::string& v) {
            calls.push_back(std::to_string(step) + " event:" + n + "=" + v);
        };
    }
    void run(SkeletonNode* node, const std::vector<float>& steps) {
        for (float dt : steps) {
            ++step;
            node->advance(dt);
        }
    }

    std::vector<std::string> logs;
    std::vector<std::string> calls;
    int step = 0;
};

std::vector<float> repeat(float dt, int n) {
    return std::vector<float>(static_cast<size_t>(n), dt);
}

}  // namespace

TEST_F(SkeletonTest, EventsAndCompletionFireOnTheirFramesAcrossUnevenSteps) {
    auto node = unit();
    record(node.get());
    ASSERT_TRUE(node->setAnimation(0, "beat", true));
    // Time after each step: .1 .2 .3 .55 1.05 | .75 of pass 2 | 2.0 more: pass 2 ends, pass 3 whole,
    // pass 4 at .75.
    run(node.get(), {0.1f, 0.1f, 0.1f, 0.25f, 0.5f, 0.7f, 2.0f});
    const std::vector<std::string> expected = {
        "3 event:quarter=a", "4 event:half=b",  "4 event:half2=c",   "5 complete:beat",   "6 event:quarter=a",
        "6 event:half=b",    "6 event:half2=c", "7 complete:beat",   "7 event:quarter=a", "7 event:half=b",
        "7 event:half2=c",   "7 complete:beat", "7 event:quarter=a", "7 event:half=b",    "7 event:half2=c",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_NEAR(node->getAnimationTime(), 0.75f, 1e-4);
    EXPECT_EQ(node->getCurrentAnimation(), "beat");
}

TEST_F(SkeletonTest, FloatStepsReachKeysOnTheExactFrame) {
    // Float steps of 1/60 s sum to a hair under or over the key times: neither may cost a frame.
    auto node = unit();
    record(node.get());
    node->setAnimation(0, "beat", false);
    run(node.get(), repeat(1.0f / 60.0f, 61));
    const std::vector<std::string> expected = {"15 event:quarter=a", "30 event:half=b", "30 event:half2=c",
                                               "60 complete:beat"};
    EXPECT_EQ(calls, expected);
    // 0.9f + 0.1f falls short of 1 by a few ulps.
    calls.clear(), step = 0;
    node->setAnimation(0, "beat", false);
    run(node.get(), {0.9f, 0.1f});
    EXPECT_EQ(calls.back(), "2 complete:beat");

    // A non-looping animation fires its start event on the first step and then holds its end.
    calls.clear(), step = 0;
    node->setAnimation(0, "once", false);
    run(node.get(), {0.2f, 0.2f, 0.2f, 0.2f});
    EXPECT_EQ(calls, (std::vector<std::string>{"1 event:start=", "3 event:end=fall", "3 complete:once"}));
    EXPECT_EQ(node->getCurrentAnimation(), "once");
    EXPECT_FLOAT_EQ(node->getAnimationTime(), 0.5f);
}

TEST_F(SkeletonTest, QueuedAnimationsFollowInOrderWithTheirDelays) {
    // once [0, .5], then .25 s of delay, beat [.75, 1.75], once [1.75, 2.25]. The same order whether the
    // time comes in small steps or in one big step.
    const std::vector<std::vector<float>> plans = {repeat(0.125f, 24), {3.0f}};
    const std::vector<std::string> evenSteps = {
        "1 event:start=",   "4 event:end=fall", "4 complete:once", "8 event:quarter=a", "10 event:half=b",
        "10 event:half2=c", "14 complete:beat", "14 event:start=", "18 event:end=fall", "18 complete:once",
    };
    for (size_t p = 0; p < plans.size(); ++p) {
        SCOPED_TRACE("plan " + std::to_string(p));
        calls.clear(), step = 0;
        auto node = unit();
        record(node.get());
        ASSERT_TRUE(node->setAnimation(0, "once", false));
        ASSERT_TRUE(node->addAnimation(0, "beat", false, 0.25f));
        ASSERT_TRUE(node->addAnimation(0, "once", false));
        if (p == 0) {
            run(node.get(), repeat(0.125f, 5));
            EXPECT_EQ(node->getCurrentAnimation(), "once") << "holds its end during the delay";
            run(node.get(), repeat(0.125f, 1));
            EXPECT_EQ(node->getCurrentAnimation(), "beat");
            run(node.get(), repeat(0.125f, 18));
            EXPECT_EQ(calls, evenSteps);
        } else {
            run(node.get(), plans[p]);
            std::vector<std::string> order;
            for (const auto& c : evenSteps) order.push_back("1" + c.substr(c.find(' ')));
            EXPECT_EQ(calls, order);
        }
    }

    // Behind a looping animation the queue starts at the end of the loop in progress.
    calls.clear(), step = 0;
    auto node = unit();
    record(node.get());
    node->setAnimation(0, "beat", true);
    run(node.get(), {0.3f});
    node->addAnimation(0, "once", false);
    run(node.get(), {0.3f, 0.45f});
    EXPECT_EQ(calls, (std::vector<std::string>{"1 event:quarter=a", "2 event:half=b", "2 event:half2=c",
                                               "3 complete:beat", "3 event:start="}));
    EXPECT_EQ(node->getCurrentAnimation(), "once");
}

TEST_F(SkeletonTest, CallbacksMayReplaceTheAnimationOrDropTheNode) {
    // Set from a completion call-back, the next animation gets the rest of the step.
    auto node = unit();
    record(node.get());
    node->onComplete = [&](const std::string& a) {
        calls.push_back("complete:" + a);
        node->onComplete = nullptr;  // as game code does, from inside the call-back
        node->setAnimation(0, "beat", false);
    };
    node->setAnimation(0, "once", false);
    run(node.get(), {0.8f});
    EXPECT_EQ(calls, (std::vector<std::string>{"1 event:start=", "1 event:end=fall", "complete:once",
                                               "1 event:quarter=a"}));
    EXPECT_NEAR(node->getAnimationTime(), 0.3f, 1e-4);

    // The only reference is the parent's; the call-back takes the node out mid-advance and the node
    // must live until its own advance is over. The director then stops advancing it.
    auto* director = engine::Director::getInstance();
    director->reset();  // whatever an earlier test in this process did to it
    RefPtr<engine::Node> parent = engine::Node::create();
    auto* child = SkeletonNode::createWithFiles("skeleton/unit.json", "skeleton/unit.atlas");
    parent->addChild(child);
    int events = 0;
    child->onEvent = [&events, child](const std::string&, const std::string&) {
        ++events;
        child->removeFromParent();
    };
    child->setAnimation(0, "beat", true);
    engine::AutoreleasePool::getInstance()->clear();  // only the parent holds it now
    for (int i = 0; i < 60; ++i) director->step(1.0f / 60.0f);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(SkeletonTest, DrawsTheRegionCentredWithTheSampledPose) {
    auto node = unit(3.0f);
    node->setPosition(100, 200);
    RecordingRenderer r;
    auto corners = [&r](size_t i) {
        const auto& q = r.quads.at(i);
        return std::make_pair(q.world.apply(Vec2(0, 0)),
                              q.world.apply(Vec2(q.src.size.width, q.src.size.height)));
    };

    // The default skin: 2x2 pixels at scale 3, centred on the node.
    node->visit(&r, Affine::identity(), 1.0f);
    ASSERT_EQ(r.quads.size(), 1u);
    EXPECT_EQ(r.quads[0].src.origin, Vec2(0, 0));
    EXPECT_EQ(corners(0).first, Vec2(97, 197));
    EXPECT_EQ(corners(0).second, Vec2(103, 203));

    // "flash" draws its own region. At t = .25: opacity .5, 90 degrees counter-clockwise, offset
    // (5, -2), scalex 2; the region's 6x4 frame (packed 4x2 at offset 1, 1) is centred on the offset.
    ASSERT_TRUE(node->setAnimation(0, "flash", false));
    node->advance(0.25f);
    node->setOpacity(128);
    node->visit(&r, Affine::identity(), 1.0f);
    ASSERT_EQ(r.quads.size(), 2u);
    EXPECT_EQ(r.quads[1].src.origin, Vec2(4, 0));
    EXPECT_NEAR(r.quads[1].opacity, 0.5f * 128 / 255, 1e-4);
    Vec2 lo = corners(1).first, hi = corners(1).second;
    EXPECT_NEAR(lo.x, 118, 1e-3);
    EXPECT_NEAR(lo.y, 182, 1e-3);
    EXPECT_NEAR(hi.x, 112, 1e-3);
    EXPECT_NEAR(hi.y, 206, 1e-3);
    Vec2 centre = r.quads[1].world.apply(Vec2(2, 1));
    EXPECT_NEAR(centre.x, 100 + 3 * 5, 1e-3);
    EXPECT_NEAR(centre.y, 200 - 3 * 2, 1e-3);

    // It ends at opacity 0 and keeps drawing nothing: the skin does not come back.
    node->advance(1.0f);
    node->visit(&r, Affine::identity(), 1.0f);
    EXPECT_EQ(r.quads.size(), 2u);
    node->clearTracks();
    node->visit(&r, Affine::identity(), 1.0f);
    EXPECT_EQ(r.quads.size(), 3u);
}

TEST_F(SkeletonTest, SkinChangeKeepsTheAnimationAndUnknownNamesAreReportedOnce) {
    auto node = unit();
    node->setAnimation(0, "beat", true);
    node->advance(0.3f);
    ASSERT_TRUE(node->setSkin("blue"));
    EXPECT_EQ(node->getSkin(), "blue");
    EXPECT_EQ(node->getCurrentAnimation(), "beat");
    EXPECT_NEAR(node->getAnimationTime(), 0.3f, 1e-6);
    RecordingRenderer r;
    node->visit(&r, Affine::identity(), 1.0f);
    ASSERT_EQ(r.quads.size(), 1u);
    EXPECT_EQ(r.quads[0].src.origin, Vec2(2, 0));
    EXPECT_NEAR(r.quads[0].world.a, 1.3f, 1e-4);  // beat's scale at .3

    auto other = unit();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(node->setSkin("green"));
        EXPECT_FALSE(other->setSkin("green"));
        EXPECT_FALSE(node->setAnimation(0, "jump", false));
        EXPECT_FALSE(node->addAnimation(0, "jump", false, 0));
    }
    EXPECT_EQ(node->getSkin(), "blue");
    EXPECT_EQ(node->getCurrentAnimation(), "beat");
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[0].find("green"), std::string::npos);
    EXPECT_NE(logs[1].find("jump"), std::string::npos);
}

TEST_F(SkeletonTest, MixCrossFadesFromTheLastPose) {
    auto node = unit();
    RecordingRenderer r;
    auto scaleNow = [&] {
        node->visit(&r, Affine::identity(), 1.0f);
        return r.quads.back().world.a;
    };
    node->setMix("beat", "once", 0.5f);
    node->setAnimation(0, "beat", true);
    node->advance(0.5f);
    EXPECT_NEAR(scaleNow(), 1.5f, 1e-4);
    node->setAnimation(0, "once", false);  // neutral scale 1
    node->advance(0.25f);
    EXPECT_NEAR(scaleNow(), 1.25f, 1e-4);
    node->advance(0.5f);
    EXPECT_NEAR(scaleNow(), 1.0f, 1e-4);

    // A mix of 0 removes it: the switch is at once.
    node->setMix("beat", "once", 0);
    node->setAnimation(0, "beat", false);
    node->advance(0.5f);
    node->setAnimation(0, "once", false);
    EXPECT_NEAR(scaleNow(), 1.0f, 1e-4);
}

TEST_F(SkeletonTest, BothAtlasLayoutsReadTheSameRegions) {
    // One page (tests/fixtures/skeleton/atlas/page.png, 8x4) written in the packer's two layouts: a
    // plain region, one stripped of its empty border, one packed turned, and three frames of one name
    // listed out of order.
    struct Expected {
        const char* name;
        int index;
        engine::Rect rect;  // in the page
        bool rotated;
        engine::Size original;
        Vec2 offset;
    };
    const Expected expected[] = {
        {"plain", -1, engine::Rect(0, 0, 2, 2), false, engine::Size(2, 2), Vec2(0, 0)},
        {"trimmed", -1, engine::Rect(2, 0, 2, 1), false, engine::Size(4, 3), Vec2(1, 1)},
        {"turned", -1, engine::Rect(4, 0, 2, 3), true, engine::Size(3, 2), Vec2(0, 0)},
        {"walk", 0, engine::Rect(0, 2, 1, 1), false, engine::Size(1, 1), Vec2(0, 0)},
        {"walk", 1, engine::Rect(1, 2, 1, 1), false, engine::Size(1, 1), Vec2(0, 0)},
        {"walk", 2, engine::Rect(2, 2, 1, 1), false, engine::Size(1, 1), Vec2(0, 0)},
    };
    for (const char* atlas : {"skeleton/atlas/classic.atlas", "skeleton/atlas/newer.atlas"}) {
        SCOPED_TRACE(atlas);
        auto data = engine::SkeletonData::load("skeleton/atlas/atlas.json", atlas);
        ASSERT_TRUE(data->isValid()) << (logs.empty() ? "" : logs[0]);
        for (const Expected& e : expected) {
            SCOPED_TRACE(std::string(e.name) + " " + std::to_string(e.index));
            const engine::SkeletonRegion* r = data->findRegion(e.name, e.index);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->rect.origin, e.rect.origin);
            EXPECT_EQ(r->rect.size.width, e.rect.size.width);
            EXPECT_EQ(r->rect.size.height, e.rect.size.height);
            EXPECT_EQ(r->rotated, e.rotated);
            EXPECT_EQ(r->original.width, e.original.width);
            EXPECT_EQ(r->original.height, e.original.height);
            EXPECT_EQ(r->offset, e.offset);
        }
        // By name alone, the first listed frame; all frames come by index.
        EXPECT_EQ(data->findRegion("walk")->index, 0);
        EXPECT_EQ(data->getSkins().at("walk").region->index, 0);
        std::vector<int> order;
        for (const engine::SkeletonRegion* r : data->findRegions("walk")) order.push_back(r->index);
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(data->findRegion("walk", 3), nullptr);
    }
    EXPECT_TRUE(logs.empty()) << logs[0];
}

TEST_F(SkeletonTest, ARegionPackedTurnedDrawsUprightInBothLayouts) {
#ifdef VANTREL_HAVE_SDL
    // "turned" is 3x2 the right way up, each pixel its own colour; 10 pixels a texel, centred at (30, 20).
    // Sampled at texel centres; linear filtering may shift a colour by a few steps, the colours lie 100
    // apart.
    auto colour = [](int u, int v) { return std::vector<int>{40 + 100 * u, 60 + 120 * v, 200}; };
    for (const char* atlas : {"skeleton/atlas/classic.atlas", "skeleton/atlas/newer.atlas"}) {
        SCOPED_TRACE(atlas);
        auto renderer = engine::SdlRenderer::createOffscreen(60, 40, engine::Size(60, 40));
        ASSERT_TRUE(renderer);
        RefPtr<SkeletonNode> node = SkeletonNode::createWithFiles("skeleton/atlas/atlas.json", atlas, 10.0f);
        ASSERT_TRUE(node->setSkin("turned"));
        node->setPosition(30, 20);
        renderer->beginFrame(engine::Color(0, 0, 0));
        node->visit(renderer.get(), Affine::identity(), 1.0f);
        renderer->endFrame();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->readPixels(px, w, h));
        for (int u = 0; u < 3; ++u)
            for (int v = 0; v < 2; ++v) {
                const size_t i = (static_cast<size_t>(10 + 10 * v + 5) * w + 15 + 10 * u + 5) * 4;
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(px[i + k], colour(u, v)[k], 12)
                        << "pixel " << u << "," << v << " channel " << k;
            }
    }
#else
    GTEST_SKIP() << "needs SDL";
#endif
}

TEST_F(SkeletonTest, MissingOrMalformedFilesGiveOneLineAndAnInertNode) {
    const testsupport::TempDir tmp("skeleton");
    const std::string& dir = tmp.path();
    std::vector<uint8_t> white(2 * 2 * 4, 255);
    ASSERT_TRUE(engine::writePng(dir + "/p.png", white, 2, 2));
    testsupport::writeFile(dir + "/broken.png", "not an image");
    const std::string goodAtlas = "\np.png\nsize: 2,2\nr\n  xy: 0, 0\n  size: 2, 2\n";
    const std::string goodJson = R"({"skins":{"default":{"region":"r"}},"animations":{"a":{"duration":1}}})";
    struct Case {
        const char* what;
        const char* json;   // nullptr: no such file
        const char* atlas;  // nullptr: no such file
        const char* fileInLine;
        const char* faultInLine;
    };
    const Case cases[] = {
        {"no json", nullptr, goodAtlas.c_str(), ".json", "not found"},
        {"no atlas", goodJson.c_str(), nullptr, ".atlas", "not found"},
        {"json syntax", "{\"skins\": ", goodAtlas.c_str(), ".json", "not valid JSON"},
        {"json not an object", "[1, 2]", goodAtlas.c_str(), ".json", "not a JSON object"},
        {"skin without region", R"({"skins":{"default":{"region":"nope"}}})", goodAtlas.c_str(), ".json",
         "default"},
        {"keys out of order", R"({"animations":{"a":{"duration":1,"keys":{"scale":[[0.5,1],[0.2,2]]}}}})",
         goodAtlas.c_str(), ".json", "order"},
        {"offset key too short", R"({"animations":{"a":{"duration":1,"keys":{"offset":[[0,1]]}}}})",
         goodAtlas.c_str(), ".json", "offset"},
        {"unknown key", R"({"animations":{"a":{"duration":1,"keys":{"size":[[0,1]]}}}})", goodAtlas.c_str(),
         ".json", "size"},
        {"event after the end", R"({"animations":{"a":{"duration":1,"events":[{"time":2,"name":"x"}]}}})",
         goodAtlas.c_str(), ".json", "event"},
        {"no duration", R"({"animations":{"a":{"keys":{}}}})", goodAtlas.c_str(), ".json", "duration"},
        {"atlas empty", goodJson.c_str(), "", ".atlas", "no regions"},
        {"page missing", goodJson.c_str(), "\nq.png\nr\n  xy: 0, 0\n  size: 2, 2\n", ".atlas", "q.png"},
        {"page not an image", goodJson.c_str(), "\nbroken.png\nr\n  xy: 0, 0\n  size: 2, 2\n", "broken.png",
         ""},
        {"region outside page", goodJson.c_str(), "\np.png\nr\n  xy: 1, 0\n  size: 2, 2\n", ".atlas",
         "outside"},
        {"bad numbers", goodJson.c_str(), "\np.png\nr\n  xy: a, 0\n  size: 2, 2\n", ".atlas", "xy"},
        {"region without size", goodJson.c_str(), "\np.png\nr\n  xy: 0, 0\n", ".atlas", "size"},
        {"turned by a half", goodJson.c_str(), "\np.png\nr\n  rotate: 180\n  xy: 0, 0\n  size: 2, 2\n",
         ".atlas", "turned"},
        {"bounds of three numbers", goodJson.c_str(), "p.png\nr\nbounds:0,0,2\n", ".atlas", "bounds"},
        {"a frame twice", goodJson.c_str(), "p.png\nr\nbounds:0,0,1,1\nindex:1\nr\nbounds:1,1,1,1\nindex:1\n",
         ".atlas", "twice"},
        {"turned region outside page", goodJson.c_str(),
         "p.png\nr\nbounds:0,0,2,1\nrotate:true\nbounds:1,0,1,2\n", ".atlas", "outside"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = dir + "/s" + std::to_string(n++);
        if (c.json) testsupport::writeFile(base + ".json", c.json);
        if (c.atlas) testsupport::writeFile(base + ".atlas", c.atlas);
        logs.clear(), calls.clear();
        RefPtr<SkeletonNode> node = SkeletonNode::createWithFiles(base + ".json", base + ".atlas");
        RefPtr<SkeletonNode> again =
            SkeletonNode::createWithFiles(base + ".json", base + ".atlas");  // read once
        ASSERT_EQ(logs.size(), 1u) << (logs.empty() ? "" : logs[0]);
        EXPECT_NE(logs[0].find(c.fileInLine), std::string::npos) << logs[0];
        EXPECT_NE(logs[0].find(c.faultInLine), std::string::npos) << logs[0];

        record(node.get());
        EXPECT_FALSE(node->isValid());
        EXPECT_FALSE(node->setAnimation(0, "a", true));
        EXPECT_FALSE(node->addAnimation(0, "a", false, 0));
        EXPECT_FALSE(node->setSkin("default"));
        node->advance(2.0f);
        RecordingRenderer r;
        node->visit(&r, Affine::identity(), 1.0f);
        EXPECT_TRUE(r.quads.empty());
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(node->getCurrentAnimation(), "");
        EXPECT_EQ(logs.size(), 1u);
    }

    // And the good pair in the same folder loads.
    testsupport::writeFile(dir + "/good.json", goodJson);
    testsupport::writeFile(dir + "/good.atlas", goodAtlas);
    logs.clear();
    RefPtr<SkeletonNode> good = SkeletonNode::createWithFiles(dir + "/good.json", dir + "/good.atlas");
    EXPECT_TRUE(good->isValid());
    EXPECT_EQ(good->getSkin(), "default");
    EXPECT_TRUE(logs.empty()) << logs[0];
}

// Nodes whose track has ended rest (the director's frames do not step them) until they are given an
// animation; what they would have counted meanwhile, and the order in which nodes are stepped, stay as if
// every node had been stepped every frame.
class RestingSkeletonTest : public SkeletonTest {
protected:
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++step;
            engine::Director::getInstance()->step(0.125f);
        }
    }
    void label(SkeletonNode* node, const std::string& name) {
        node->onEvent = [this, name](const std::string& e, const std::string&) {
            calls.push_back(std::to_string(step) + " " + name + ":" + e);
        };
    }
};

TEST_F(RestingSkeletonTest, AQueuedDelayCountsFromTheEndOfAnAnimationThatRested) {
    auto node = unit();
    label(node.get(), "n");
    node->setAnimation(0, "once", false);
    frames(8);  // ends at frame 4, then rests for four frames (0.5 s)
    node->addAnimation(0, "beat", false, 0.75f);
    frames(4);  // 0.25 s of the delay left: "beat" starts at frame 10, its quarter event two frames on
    EXPECT_EQ(calls, (std::vector<std::string>{"1 n:start", "4 n:end", "12 n:quarter"}));
}

TEST_F(RestingSkeletonTest, ANodeWokenByAnotherIsSteppedInTheFrameOnlyWhenItComesLater) {
    auto before = unit(), waker = unit(), after = unit();  // made, and so stepped, in this order
    for (auto* n : {before.get(), after.get()}) n->setAnimation(0, "once", false);
    frames(5);  // both ended at frame 4 and rest
    label(before.get(), "before");
    label(after.get(), "after");
    waker->setAnimation(0, "once", false);
    waker->onEvent = [&](const std::string& e, const std::string&) {
        if (e != "end") return;
        before->setAnimation(0, "once", false);
        after->setAnimation(0, "once", false);
    };
    frames(5);  // the waker ends at frame 9
    EXPECT_EQ(calls, (std::vector<std::string>{"9 after:start", "10 before:start"}));
}

// Nodes that play on quietly coast through the frames that cannot reach an end or an event. Whatever
// reads, draws or changes one meanwhile (call-backs of nodes before and after it, a mix that reads its
// pose, a new queue, its end) and a step of another length see it as a node stepped every frame.
TEST_F(RestingSkeletonTest, CoastingNodesCallBackReadAndDrawAsNodesSteppedEveryFrame) {
    auto play = [this](bool coast) {
        SkeletonNode::setCoasting(coast);
        calls.clear();
        step = 0;
        std::vector<RefPtr<SkeletonNode>> nodes;
        for (int i = 0; i < 6; ++i) nodes.push_back(unit());
        auto note = [this](const std::string& what, SkeletonNode* n) {
            char time[32];
            std::snprintf(time, sizeof time, "%a", static_cast<double>(n->getAnimationTime()));
            calls.push_back(std::to_string(step) + " " + what + " @" + time);
        };
        for (size_t i = 0; i < nodes.size(); ++i) {
            SkeletonNode* n = nodes[i].get();
            const std::string name = "n" + std::to_string(i);
            n->onEvent = [&, n, name, i](const std::string& e, const std::string&) {
                note(name + ":" + e, n);
                // Restarts of nodes that come later and earlier in the frame, the latter with a mix.
                // What a call-back reads of a node that comes later in the frame and of one before it.
                if (i == 4) note("n5 seen from n4", nodes[5].get()), note("n1 seen from n4", nodes[1].get());
                if (i == 0 && e == "half") nodes[5]->setAnimation(0, "beat", true);
                if (i == 4 && e == "quarter") {
                    nodes[2]->setAnimation(0, "once", false);
                    nodes[2]->addAnimation(0, "beat", true, 0.3f);
                }
            };
            n->onComplete = [&, n, name](const std::string& a) { note(name + " complete:" + a, n); };
        }
        nodes[2]->setMix("beat", "once", 0.2f);
        for (int i : {0, 2, 4}) nodes[static_cast<size_t>(i)]->setAnimation(0, "beat", true);
        nodes[1]->setAnimation(0, "flash", true);
        nodes[3]->setAnimation(0, "flash", false);
        nodes[3]->addAnimation(0, "beat", true, 0.1f);
        nodes[5]->setAnimation(0, "flash", true);
        RecordingRenderer r;
        for (int f = 0; f < 400; ++f) {
            ++step;
            // Steps of 1/30 s for a while, and one odd one.
            const float dt = f >= 150 && f < 170 ? 1.0f / 30 : f == 250 ? 0.05f : 1.0f / 60;
            engine::Director::getInstance()->step(dt);
            if (f % 23 == 0) note("time of n1", nodes[1].get());
            if (f % 31 == 0) {
                r.quads.clear();
                nodes[2]->visit(&r, Affine::identity(), 1.0f);
                const Vec2 corner = r.quads.empty() ? Vec2() : r.quads[0].world.apply(Vec2(0, 0));
                char drawn[64];
                std::snprintf(drawn, sizeof drawn, "%a %a", static_cast<double>(corner.x),
                              static_cast<double>(corner.y));
                calls.push_back(std::to_string(step) + " n2 drawn at " + drawn);
            }
            if (f == 200) nodes[4] = nullptr;  // gone while it coasts
        }
        // Nodes that outlive the director's animators keep the time their steps gave them.
        engine::Director::getInstance()->resetForTesting();
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i]) note("n" + std::to_string(i) + " after the reset", nodes[i].get());
        SkeletonNode::setCoasting(true);
        return calls;
    };
    const std::vector<std::string> coasting = play(true);
    EXPECT_EQ(coasting, play(false));
    EXPECT_GT(coasting.size(), 60u);
}
