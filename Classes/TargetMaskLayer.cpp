/*
 * Shows a level's goals in up to four slots, each a picture with a number label, taken from the
 * scene file. init looks the slots up and starts the timeline whose last frame hides the layer;
 * reloadLayer then fills the slots for one level and places them by the panel's width. It does not
 * make the layer itself visible. A slot whose picture or label was not found stays null and is
 * skipped, so the others still work.
 */
#include "TargetMaskLayer.h"

#include <cstdio>
#include <vector>

#include "GameCodes.h"
#include "LevelDataUtils.h"
#include "LevelJsonData.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/UI.h"

namespace {

void setNumber(engine::ui::TextBMFont* label, int v) {
    if (!label) return;
    // Sixteen bytes hold the longest 32-bit value, -2147483648: eleven characters and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%i", v);
    label->setString(text);
}

void setShown(engine::Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

// A missing picture counts as width 0, so the layout formulas still give a position.
float widthOf(const engine::Node* node) {
    return node ? node->getContentSize().width : 0;
}

}  // namespace

TargetMaskLayer* TargetMaskLayer::createLayer() {
    return engine::createAndInit<TargetMaskLayer>();
}

TargetMaskLayer::~TargetMaskLayer() {
    if (timeline_) timeline_->release();
}

bool TargetMaskLayer::init() {
    if (!engine::Layer::init()) return false;

    root_ = engine::ui::SceneReader::createNode(kSceneFile);
    addChild(root_);
    engine::Node* panel = root_->getChildByName("Panel_1");
    content_ = panel ? dynamic_cast<engine::ui::Layout*>(panel->getChildByName("Panel_content")) : nullptr;
    // A file that is missing or does not parse has been reported by the reader, and gave an empty tree.
    if (!content_ && root_->getChildrenCount() > 0)
        engine::log("goal intro: %s has no layout \"Panel_1\"/\"Panel_content\"", kSceneFile);

    static const char* const kImages[kGoalSlots] = {"imageOne", "imageTwo", "imageThree", "imageFour"};
    static const char* const kLabels[kGoalSlots] = {"fontLabel_one", "fontLabel_two", "fontLabel_three",
                                                    "fontLabel_four"};
    for (int i = 0; i < kGoalSlots && content_; ++i) {
        // A child that is missing or of another type gives null here.
        images_[i] = dynamic_cast<engine::Sprite*>(content_->getChildByName(kImages[i]));
        labels_[i] = dynamic_cast<engine::ui::TextBMFont*>(content_->getChildByName(kLabels[i]));
    }

    // Kept because a score goal changes this label's anchor, and the next collection goal needs
    // the scene file's one back.
    if (labels_[0]) labelAnchor_ = labels_[0]->getAnchorPoint();

    timeline_ = engine::ui::SceneReader::createTimeline(kSceneFile);
    // This reference keeps the pointer given out by getTimeLine valid until the destructor
    // releases it, whatever becomes of the running action.
    timeline_->retain();
    root_->runAction(timeline_);
    timeline_->setLastFrameCallFunc([this] { lastFrameCallback(); });
    // Checked only when the panel was found, so a scene file that failed to load is not reported a
    // second time.
    if (content_ && !timeline_->IsAnimationInfoExists("show"))
        engine::log("goal intro: %s has no animation \"show\"", kSceneFile);

    setVisible(false);
    return true;
}

void TargetMaskLayer::resetFontAndImage() {
    for (int i = 0; i < kGoalSlots; ++i) {
        setShown(images_[i], false);
        setShown(labels_[i], false);
    }
}

void TargetMaskLayer::lastFrameCallback() {
    setVisible(false);
}

// All slots are hidden first, so after an early return, or with fewer goals than last time,
// nothing of the previous level remains.
void TargetMaskLayer::reloadLayer(LevelJsonData* level) {
    resetFontAndImage();
    if (!level || !content_) return;
    const float w = content_->getContentSize().width;

    if (level->getTargetType() == kTargetScore) {
        engine::Sprite* picture = images_[0];
        if (picture) {
            picture->setTexture(engine::TextureCache::getInstance()->addImage(kScoreGoalImage));
            picture->setPosition(w * 2 / 5, kPictureY);
            picture->setVisible(true);
        }
        if (labels_[0]) {
            setNumber(labels_[0], level->getPassScore());
            // The pass score reads to the right of the picture, however many digits it has.
            labels_[0]->setAnchorPoint(engine::Vec2(0, 0.5f));
            // With a panel 500 wide the picture stands at x = 200; if it is 60 wide, the number
            // starts at x = 260.
            const float x1 = picture ? picture->getPositionX() : w * 2 / 5;
            labels_[0]->setPosition(x1 + widthOf(picture), kPictureY);
            labels_[0]->setVisible(true);
        }
        return;
    }

    std::vector<COLLECTION_GOODS> goods = LevelDataUtils::getInstance()->getSpriteVector(level);
    const size_t n = goods.size();
    // Beyond this line n is 1 to 4, which keeps the slot indexes below inside their arrays.
    if (n == 0 || n > static_cast<size_t>(kGoalSlots)) return;
    if (labels_[0]) labels_[0]->setAnchorPoint(labelAnchor_);
    for (size_t i = 0; i < n; ++i) {
        if (engine::Sprite* picture = images_[i]) {
            picture->setTexture(goods[i].sprite ? goods[i].sprite->getTexture() : nullptr);
            // The goal's picture may be one part of a larger texture, so the rect is set along
            // with it.
            picture->setTextureRect(goods[i].rect);
            picture->setVisible(true);
        }
        setNumber(labels_[i], goods[i].count);
        setShown(labels_[i], true);
    }

    std::vector<engine::Vec2> at(n);
    // Read only now, after the loop above has given the pictures their rects, since the spacing
    // depends on the sizes shown.
    const float w1 = widthOf(images_[0]);
    switch (n) {
        case 1:
            at[0] = engine::Vec2(w / 2, kPictureY);
            break;
        // For a panel 500 wide and pictures 60 wide, the two stand at x = 190 and 310.
        case 2:
            at[0] = engine::Vec2(w / 2 - w1, kPictureY);
            at[1] = engine::Vec2(w / 2 + widthOf(images_[1]), kPictureY);
            break;
        // The first goal takes the middle, the second the left and the third the right: at width
        // 500 with a second picture 60 wide, x = 250, 130 and 370.
        case 3: {
            const float w2 = widthOf(images_[1]);
            at[0] = engine::Vec2(w / 2, kPictureY);
            at[1] = engine::Vec2(w / 2 - 2 * w2, kPictureY);
            at[2] = engine::Vec2(w / 2 + 2 * w2, kPictureY);
            break;
        }
        // Four goals: fifths of the width, so 100, 200, 300 and 400 for a panel 500 wide.
        default:
            for (size_t i = 0; i < n; ++i) at[i] = engine::Vec2(w * static_cast<float>(i + 1) / 5, kPictureY);
            break;
    }
    for (size_t i = 0; i < n; ++i) {
        if (images_[i]) images_[i]->setPosition(at[i]);
        // The number sits to the lower right of its picture's position: a picture at (250, 100)
        // has its label at (265, 85).
        if (labels_[i]) labels_[i]->setPosition(at[i].x + kLabelOffsetX, at[i].y + kLabelOffsetY);
    }
}
