#pragma once

#include "ComponetLayerAction.h"
#include "LevelJsonData.h"
#include "engine/scene/Scene.h"

namespace engine::ui {
class Text;
class TextBMFont;
}  // namespace engine::ui

// The dialog before a level: its number, the stored best score and stars, and the play button, which posts
// "game_play" with the level record. The level map owns it.
class StartLevelLayer : public engine::Layer, public ComponetLayerAction {
public:
    static StartLevelLayer* createLayer();
    ~StartLevelLayer() override;
    bool init() override;

    // Fills the dialog for a level; the owner calls it right before showLayer.
    void reloadLayerData(LevelJsonData* level);

    void showLayer() override;
    void hideLayer() override;
    void btnCloseCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;
    // The play button.
    void btnNextCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

    LevelJsonData* getLevelData() const { return level_.get(); }

private:
    componetlayer::StarDialog dialog_;
    engine::ui::Text* textLevel_ = nullptr;
    engine::ui::TextBMFont* textBestScore_ = nullptr;
    // Kept alive: the play button posts it long after the caller's autorelease pool has drained.
    engine::RefPtr<LevelJsonData> level_;
};
