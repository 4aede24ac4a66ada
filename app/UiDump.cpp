#include "UiDump.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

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
            layers.AddMember(rapidjson::Value(name.c_str(), static_cast<unsigned>(name.size()), a), entry, a);
        }
        collectLayers(child, layers, a);
    }
}

}  // namespace

void nameDumpLayer(engine::Node* node, const std::string& name) {
    if (!node) return;
    node->setName(name);
    layerNames().insert(name);
}

bool isDumpLayer(const engine::Node* node) {
    return node && !node->getName().empty() && layerNames().count(node->getName()) != 0;
}

std::string screensDumpJson() {
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& a = doc.GetAllocator();
    rapidjson::Value layers(rapidjson::kObjectType);
    if (const engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        collectLayers(scene, layers, a);
    rapidjson::Value ui(rapidjson::kObjectType);
    ui.AddMember("layers", layers, a);
    doc.AddMember("ui", ui, a);

    auto* audio = engine::AudioPlayer::getInstance();
    rapidjson::Value sound(rapidjson::kObjectType);
    sound.AddMember("playing", audio->isBackgroundMusicPlaying(), a);
    sound.AddMember("paused", audio->isBackgroundMusicPaused(), a);
    const std::string& track = audio->currentTrack();
    sound.AddMember("file", rapidjson::Value(track.c_str(), static_cast<unsigned>(track.size()), a), a);
    doc.AddMember("audio", sound, a);

    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buf);
    doc.Accept(writer);
    // Without the outer braces: the members go into the board dump's object.
    std::string out(buf.GetString(), buf.GetSize());
    return out.substr(1, out.size() - 2);
}
