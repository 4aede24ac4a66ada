#pragma once

#include <vector>

#include "GameCodes.h"
#include "LevelDataUtils.h"
#include "LevelJsonData.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Widget.h"

namespace engine::ui {
class Button;
class Layout;
}  // namespace engine::ui

class ExitGameLayer;
class StartLevelLayer;

// The level map: one row per level, passed levels with their best score and stars, the others locked.
// A row of a passed level, or of the level after them, opens the level's start dialog; the back button
// opens the exit dialog.
class LevelLayer : public engine::Layer {
public:
    static LevelLayer* createLayer();
    ~LevelLayer() override;
    bool init() override;

    // Rebuilds the 55 rows from the progress store; returns the number of passed levels.
    int reloadLayerData();
    // The back button: opens the exit dialog on a completed tap.
    void exitGame(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // A tapped row (selection end only): opens the start dialog of an unlocked level.
    void selectItemEventCallback(engine::Ref* sender, engine::ui::ListView::EventType type);
    // Does nothing.
    void selectItemScrollViewEventCallback(engine::Ref* sender, engine::ui::ListView::ScrollEventType type);

    // Glides the list by whole rows or by its own height (positive: down, towards the later levels).
    void scrollRows(int rows);
    void scrollPages(int pages);

    engine::ui::ListView* getListView() const { return listView_; }
    const std::vector<PASS_LEVEL_DATA_RECORD>& getRecords() const { return records_; }
    // The record of the level touched last; nullptr before any, or when its file could not be read.
    LevelJsonData* getLevelData() const { return levelData_.get(); }
    StartLevelLayer* getStartLevelLayer() const { return startLevelLayer_; }
    ExitGameLayer* getExitGameLayer() const { return exitGameLayer_; }

    static constexpr const char* kSceneFile = "CSBFILE/levels_layer.csb";
    static constexpr int kExitDialogZOrder = 2901;

private:
    engine::Node* root_ = nullptr;
    engine::ui::Layout* panelBgm_ = nullptr;
    engine::ui::Button* btnBack_ = nullptr;
    engine::ui::ListView* listView_ = nullptr;
    std::vector<PASS_LEVEL_DATA_RECORD> records_;
    engine::RefPtr<LevelJsonData> levelData_;
    StartLevelLayer* startLevelLayer_ = nullptr;  // retained
    ExitGameLayer* exitGameLayer_ = nullptr;      // retained
};
