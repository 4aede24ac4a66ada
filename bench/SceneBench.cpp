// Building and tearing down a scene file whose list view holds many items: read from the parsed file,
// laid out, put on the running scene, then taken off and freed (each item a widget with its touch
// listener).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/services/FileUtils.h"

namespace {

// A folder holding list.csb: a list of `items` panels of two heights, with a margin.
struct ListScene {
    std::string dir;

    explicit ListScene(int items) {
        char tmp[] = "/tmp/vantrel-bench-scene-XXXXXX";
        dir = ::mkdtemp(tmp);
        std::string text = R"({"size":[720,1280],"root":{"type":"Node","name":"root","children":[)"
                           R"({"type":"ListView","name":"list","size":[600,1000],"margin":4,"children":[)";
        for (int i = 0; i < items; ++i) {
            if (i) text += ',';
            text += R"({"type":"Layout","name":"row)" + std::to_string(i) + R"(","size":[600,)" +
                    (i % 2 ? "80" : "120") + "]}";
        }
        text += "]}]}}";
        FILE* f = std::fopen((dir + "/list.csb").c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        engine::setLogToStderr(false);
        engine::FileUtils::getInstance()->setAssetRoot(dir);
        engine::ui::SceneReader::purgeCache();
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
    }
    ~ListScene() {
        engine::Director::getInstance()->reset();
        engine::ui::SceneReader::purgeCache();
        std::filesystem::remove_all(dir);
    }
};

void BM_ListSceneBuildAndTearDown(benchmark::State& state) {
    ListScene files(static_cast<int>(state.range(0)));
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    engine::ui::SceneReader::createNode("list.csb");  // parsed once, as the game does
    engine::AutoreleasePool::getInstance()->clear();
    for (auto _ : state) {
        engine::Node* root = engine::ui::SceneReader::createNode("list.csb");
        scene->addChild(root);
        engine::AutoreleasePool::getInstance()->clear();
        root->removeFromParentAndCleanup(true);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListSceneBuildAndTearDown)->Arg(1000)->Arg(4000)->Arg(9000)->Unit(benchmark::kMillisecond);

}  // namespace
