#pragma once

#include "LevelDataUtils.h"
#include "engine/ui/Layout.h"

namespace engine::ui {
class ImageView;
class TextBMFont;
}  // namespace engine::ui

// One row of the level map, 650 x 115 points: the level's number, its kind of limit, its best score and
// its stars. A row starts in the locked look; setLevelData turns it into the passed look of a record.
class LevelsDataRecord : public engine::ui::Layout {
public:
    // A row in the locked look for the record's level (autoreleased).
    static LevelsDataRecord* createLayout(const PASS_LEVEL_DATA_RECORD& record);
    // The passed look of the record; the pictures alternate with the parity of the level number.
    void setLevelData(const PASS_LEVEL_DATA_RECORD& record);

    int getLevelId() const { return levelId_; }
    engine::ui::TextBMFont* getNumberLabel() const { return numLabel_; }
    engine::ui::ImageView* getLimitIcon() const { return limitIcon_; }
    engine::ui::ImageView* getScoreCaption() const { return caption_; }
    engine::ui::TextBMFont* getScoreLabel() const { return scoreLabel_.get(); }
    // nullptr once the row shows a score.
    engine::ui::ImageView* getScorePlaceholder() const { return placeholder_; }
    engine::ui::ImageView* getStarsImage() const { return stars_; }

    static constexpr float kWidth = 650;
    static constexpr float kHeight = 115;

private:
    bool initWithRecord(const PASS_LEVEL_DATA_RECORD& record);

    int levelId_ = 0;
    engine::ui::TextBMFont* numLabel_ = nullptr;
    engine::ui::ImageView* limitIcon_ = nullptr;
    engine::ui::ImageView* caption_ = nullptr;
    // Made with the row but kept out of it (retained) until the row shows a score.
    engine::RefPtr<engine::ui::TextBMFont> scoreLabel_;
    engine::ui::ImageView* placeholder_ = nullptr;
    engine::ui::ImageView* stars_ = nullptr;
};
