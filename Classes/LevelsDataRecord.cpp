/*
 * Builds one row of the level map and switches it from the locked to the passed look. createLayout
 * places the locked pictures and prepares a score label that stays outside the row. setLevelData
 * then swaps the textures in place and puts the label where the placeholder stood. It can be
 * called again on the same row, as the placeholder is removed only once.
 */
#include "LevelsDataRecord.h"

#include <string>

#include "engine/ui/ImageView.h"
#include "engine/ui/TextBMFont.h"

using engine::ui::ImageView;
using engine::ui::TextBMFont;

namespace {

const std::string kDir = "levels_interface_images/";
constexpr const char* kNumFont = "fonts/levels_num_font.fnt";
constexpr const char* kScoreFont = "fonts/score_and_element.fnt";

// Returns the child with its own type, so a member can be set in the same statement; the row's
// child list then holds it.
template <class T>
T* place(engine::Node* row, T* child, const char* name, float x, float y) {
    child->setName(name);
    child->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    child->setPosition(x, y);
    row->addChild(child);
    return child;
}

}  // namespace

LevelsDataRecord* LevelsDataRecord::createLayout(const PASS_LEVEL_DATA_RECORD& record) {
    auto* row = new LevelsDataRecord();
    // A row that fails is released here, before autorelease, so the reference from new is given up
    // just once.
    if (!row->init() || !row->initWithRecord(record)) {
        row->release();
        return nullptr;
    }
    row->autorelease();
    return row;
}

bool LevelsDataRecord::initWithRecord(const PASS_LEVEL_DATA_RECORD& record) {
    levelId_ = record.levelId;
    setName("LevelsDataRecord");
    setContentSize(engine::Size(kWidth, kHeight));
    setBackGroundImage(kDir + "level_hei.png");
    const std::string number = std::to_string(levelId_);
    numLabel_ = place(this, TextBMFont::create(number, kNumFont), "fontLabel_num", 50, 60);
    limitIcon_ = place(this, ImageView::create(kDir + "level_suo.png"), "Image_limit", 130, 60);
    caption_ = place(this, ImageView::create(kDir + "level_high3.png"), "Image_caption", 310, 80);
    placeholder_ = place(this, ImageView::create(kDir + "level_.png"), "Image_placeholder", 300, 40);
    stars_ = place(this, ImageView::create(kDir + "level_star_1.png"), "Image_stars", 530, 60);
    // Made now, shown once the level has a score.
    scoreLabel_.reset(TextBMFont::create("", kScoreFont));
    scoreLabel_->setName("fontLabel_score");
    scoreLabel_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    scoreLabel_->setPosition(300, 40);
    return true;
}

void LevelsDataRecord::setLevelData(const PASS_LEVEL_DATA_RECORD& record) {
    // Level 7 gets level_huang.png and, with a move limit, level_m1.png; level 12 gets
    // level_lan.png and level_m2.png.
    const bool odd = record.levelId % 2 != 0;
    setBackGroundImage(kDir + (odd ? "level_huang.png" : "level_lan.png"));
    // Compares with the record's own coding, where moves are 2, not the level file's 1; any other
    // value shows the timed picture.
    const bool moves = record.levelType == PASS_LEVEL_DATA_RECORD::kMoves;
    limitIcon_->loadTexture(
        kDir + (moves ? (odd ? "level_m1.png" : "level_m2.png") : (odd ? "level_t1.png" : "level_t2.png")));
    caption_->loadTexture(kDir + "level_high1.png");
    numLabel_->setString(std::to_string(record.levelId));
    // Stars outside 1 to 3 are never stored; such a row keeps the picture it has.
    static const char* const kStars[] = {"level_star_2.png", "level_star_3.png", "level_star_4.png"};
    // The locked picture is level_star_1.png, so the numbers are one ahead: 2 stars load
    // level_star_3.png.
    if (record.starNums >= 1 && record.starNums <= 3) stars_->loadTexture(kDir + kStars[record.starNums - 1]);
    scoreLabel_->setString(std::to_string(record.highScore));
    // The position is copied before the removal, which can free the placeholder; the cleared
    // pointer makes later calls skip this step.
    if (placeholder_) {
        scoreLabel_->setPosition(placeholder_->getPosition());
        placeholder_->removeFromParent();
        placeholder_ = nullptr;
    }
    // On a repeated call the label is already in the row and must not be added twice.
    if (!scoreLabel_->getParent()) addChild(scoreLabel_.get());
}
