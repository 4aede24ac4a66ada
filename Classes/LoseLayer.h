#pragma once

#include "ComponetLayerAction.h"
#include "engine/scene/Scene.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

// The dialog of a lost level: what ran out, a revive button (`REVIVELIFE`) and a close button
// ("exitLoseLayer"). The screen flow owns it and hides it after a revive.
class LoseLayer : public engine::Layer, public ComponetLayerAction {
public:
    enum LoseType { MOVES_LOSE = 1, TIMES_LOSE = 2 };

    static LoseLayer* createLaer(LoseType type);
    ~LoseLayer() override;

    virtual bool initWithLoseType(LoseType type);
    void showLayer() override;
    void hideLayer() override;
    void btnCloseCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;
    // Does nothing: the revive button has its own handler.
    void btnNextCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

    // Shows the texts of the moves (type 1) or of the time (type 2).
    void reloadLayerData(LoseType type);
    // The revive button.
    void btnRetryCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

private:
    void showTexts(bool moves);

    engine::Node* root_ = nullptr;
    engine::ui::Button* btnClose_ = nullptr;
    engine::ui::Button* btnNext_ = nullptr;
    engine::ui::Text* textMovesLose_ = nullptr;
    engine::ui::Text* textMoves_ = nullptr;
    engine::ui::Text* textTimesLose_ = nullptr;
    engine::ui::Text* textTimes_ = nullptr;
    engine::ui::Text* textTimeCounts_ = nullptr;
};
