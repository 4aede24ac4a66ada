/*
 * Writes the running scene's layers and the state of the music as JSON members. A node counts as a
 * layer when its name is in one shared set, which starts with fixed names and grows through
 * `nameDumpLayer`. The walk over the scene builds a rapidjson tree first, which is then replayed
 * into the caller's writer.
 */
#include "UiDump.h"

#include <set>

#include "engine/runtime/AudioPlayer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/WidgetDump.h"

namespace {

// The class names of the game's screens and dialogs, and the scene files shown alone in this run.
std::set<std::string>& layerNames() {
    static std::set<std::string> names = {
        "MainLayer",       "LevelLayer",       "StartLevelLayer", "ExitGameLayer", "MainMovesTopToolLayer",
        "TargetMaskLayer", "PlayerToolsLayer", "PuasedLayer",     "LoseLayer",     "GoogleWinLayer"};
    return names;
}

// Walks depth first, parents before children. When two layers share a name, the first one met is
// listed and the later one is skipped, though its children are still searched.
void collectLayers(const engine::Node* node, rapidjson::Value& layers,
                   rapidjson::Document::AllocatorType& a) {
    for (const engine::Node* child : node->getChildren()) {
        if (isDumpLayer(child) && !layers.HasMember(child->getName().c_str())) {
            rapidjson::Value entry(rapidjson::kObjectType);
            entry.AddMember("visible", child->isVisibleInTree(), a);
            rapidjson::Value widgets(rapidjson::kObjectType);
            // A layer inside this one is listed on its own, with its widgets.
            engine::ui::dumpWidgets(child, widgets, a, [](const engine::Node* n) { return isDumpLayer(n); });
            entry.AddMember("widgets", widgets, a);
            const std::string& name = child->getName();
            // The key is copied into the allocator, while `entry` is moved and left null, as
            // rapidjson does with values it adds.
            layers.AddMember(rapidjson::Value(name.c_str(), static_cast<unsigned>(name.size()), a), entry, a);
        }
        collectLayers(child, layers, a);
    }
}

}  // namespace

void nameDumpLayer(engine::Node* node, const std::string& name) {
    if (!node) return;
    node->setName(name);
    // The name stays in the set for the rest of the process, so any other node with this name
    // counts as a layer too.
    layerNames().insert(name);
}

bool isDumpLayer(const engine::Node* node) {
    return node && !node->getName().empty() && layerNames().count(node->getName()) != 0;
}

void writeScreensDump(rapidjson::Writer<rapidjson::StringBuffer>& w) {
    rapidjson::Document doc;
    // The document serves only for its allocator, which owns the memory behind `layers` and so
    // must outlive it.
    auto& a = doc.GetAllocator();
    rapidjson::Value layers(rapidjson::kObjectType);
    if (const engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        collectLayers(scene, layers, a);
    w.Key("ui");
    w.StartObject();
    w.Key("layers");
    layers.Accept(w);
    w.EndObject();

    auto* audio = engine::AudioPlayer::getInstance();
    w.Key("audio");
    w.StartObject();
    w.Key("playing");
    w.Bool(audio->isBackgroundMusicPlaying());
    w.Key("paused");
    w.Bool(audio->isBackgroundMusicPaused());
    w.Key("file");
    const std::string& track = audio->currentTrack();
    w.String(track.c_str(), static_cast<rapidjson::SizeType>(track.size()));
    w.EndObject();
}
