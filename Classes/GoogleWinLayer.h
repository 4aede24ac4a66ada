#pragma once

#include "ComponetLayerAction.h"
#include "LevelJsonData.h"
#include "engine/scene/Scene.h"

namespace engine::ui {
class TextBMFont;
}  // namespace engine::ui

// The dialog of a won level: the stars earned now, the score counted up, the best score; it stores the
// result in the progress store. Next posts "loadNextLevel" with the record, close posts "end_play".
class GoogleWinLayer : public engine::Layer, public ComponetLayerAction {
public:
    static GoogleWinLayer* createLayer();
    ~GoogleWinLayer() override;
    bool init() override;

    // Fills the dialog with a won level (its total score set) and stores the result.
    void reloadLayerData(LevelJsonData* level);

    void showLayer() override;
    void hideLayer() override;
    void btnCloseCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;
    // The next-level button.
    void btnNextCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

    LevelJsonData* getLevelData() const { return level_.get(); }
    // 1 to 3 once filled with a level.
    int getStarCount() const { return starCount_; }

    // Seconds of the counting of the two scores.
    static constexpr float kCountSeconds = 1.0f;

private:
    componetlayer::StarDialog dialog_;
    engine::ui::TextBMFont* textBestScore_ = nullptr;
    engine::ui::TextBMFont* textYouScore_ = nullptr;
    engine::RefPtr<LevelJsonData> level_;
    int starCount_ = 0;
};
