// The goal intro: which goal pictures and numbers it shows for a level, where it places them, and that it
// hides itself when its "show" animation ends.
#include <vector>

#include "GUISystem.h"
#include "GameCodes.h"
#include "HudSupport.h"
#include "LevelDataUtils.h"
#include "TargetMaskLayer.h"
#include "engine/scene/Sprite.h"
#include "engine/scenefile/ActionTimeline.h"

// Each test works on a TargetMaskLayer of its own, added to the running GUISystem beside the one
// the screen flow made. The GUISystem owns it as a child; mask_ is a bare pointer to the newest
// one, so a second call to open leaves the earlier layer in place and moves on.
class GoalIntro : public HudTest {
protected:
    void open(const std::string& level) {
        start(level);
        mask_ = TargetMaskLayer::createLayer();
        ASSERT_TRUE(mask_);
        runningGUISystem()->addChild(mask_, 3008);
        ASSERT_TRUE(mask_->getContent());
        // The expected x positions are fractions of the content's width, so it is read from the
        // loaded layer and not written as a number.
        w_ = mask_->getContent()->getContentSize().width;
        mask_->reloadLayer(level_.get());
    }
    int shownPictures() const {
        int n = 0;
        for (int i = 0; i < 4; ++i) n += mask_->getImage(i)->isVisible();
        return n;
    }
    void expectAt(const engine::Node* node, float x, float y) const {
        EXPECT_FLOAT_EQ(node->getPositionX(), x) << node->getName();
        EXPECT_FLOAT_EQ(node->getPositionY(), y) << node->getName();
    }

    TargetMaskLayer* mask_ = nullptr;
    float w_ = 0;
};

TEST_F(GoalIntro, AScoreLevelShowsTheGoalPictureAndThePassScoreBesideIt) {
    open("hud_score");
    EXPECT_FALSE(mask_->isVisible());  // until the screen flow shows it
    engine::Sprite* picture = mask_->getImage(0);
    EXPECT_EQ(shownPictures(), 1);
    EXPECT_TRUE(picture->getTexture());
    expectAt(picture, w_ * 2 / 5, 100);
    EXPECT_EQ(mask_->getLabel(0)->getString(), "1000");
    EXPECT_TRUE(mask_->getLabel(0)->isVisible());
    // The number starts one picture width to the right of the picture's own position, at the same
    // height.
    expectAt(mask_->getLabel(0), w_ * 2 / 5 + picture->getContentSize().width, 100);
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(mask_->getLabel(i)->isVisible());
    EXPECT_EQ(mask_->getLabel(0)->getAnchorPoint().x, 0);  // the number starts there, whatever its length

    // A collection level after it puts its number back on the picture's corner.
    engine::RefPtr<LevelJsonData> one(LevelJsonData::createData());
    one->setTargetType(kTargetCollection);
    one->setCollectionTarget({{"B", 2}});
    // The same layer is loaded again, so the left anchor set for the score must be put back to the
    // centre.
    mask_->reloadLayer(one.get());
    EXPECT_EQ(mask_->getLabel(0)->getAnchorPoint().x, 0.5f);
    EXPECT_EQ(shownPictures(), 1);
}

// The expected layout is worked out here by hand, while pictures and counts come from
// LevelDataUtils. The last row expects no pictures and no numbers.
TEST_F(GoalIntro, CollectionPicturesArePlacedByTheirNumber) {
    struct Row {
        const char* level;
        int n;
    };
    for (const Row& r : {Row{"hud_tiles1", 1}, Row{"hud_collect2", 2}, Row{"hud_collect3", 3},
                         Row{"hud_collect4", 4}, Row{"hud_collect5", 0}}) {
        SCOPED_TRACE(r.level);
        open(r.level);
        auto goods = LevelDataUtils::getInstance()->getSpriteVector(level_.get());
        EXPECT_EQ(shownPictures(), r.n);
        std::vector<float> x;  // picture positions as the overlay lays them out
        auto width = [this](int i) { return mask_->getImage(i)->getContentSize().width; };
        const float mid = w_ / 2;
        if (r.n == 1) x = {mid};
        if (r.n == 2) x = {mid - width(0), mid + width(1)};
        // The first goal sits in the middle, the second to its left and the third to its right.
        // With pictures 78 wide that is mid, mid - 156 and mid + 156.
        if (r.n == 3) x = {mid, mid - 2 * width(1), mid + 2 * width(1)};
        if (r.n == 4) x = {w_ / 5, 2 * w_ / 5, 3 * w_ / 5, 4 * w_ / 5};
        for (int i = 0; i < r.n; ++i) {
            EXPECT_FLOAT_EQ(width(i), goods[i].rect.size.width) << i;
            EXPECT_EQ(mask_->getImage(i)->getTexture(), goods[i].sprite->getTexture()) << i;
            expectAt(mask_->getImage(i), x[i], 100);
            // The number sits 15 right of the picture's position and 15 below it, hence 85 against
            // 100.
            expectAt(mask_->getLabel(i), x[i] + 15, 85);
            EXPECT_EQ(mask_->getLabel(i)->getString(), std::to_string(goods[i].count));
        }
        for (int i = r.n; i < 4; ++i) EXPECT_FALSE(mask_->getLabel(i)->isVisible()) << i;
    }
}

// Slots 2 and 3 were filled by the level before, so a reload has to hide the slots it does not use
// as well as fill the others.
TEST_F(GoalIntro, ALevelAfterAFourGoalLevelShowsOnlyItsOwnGoals) {
    open("hud_collect4");
    ASSERT_EQ(shownPictures(), 4);
    engine::RefPtr<LevelJsonData> two(LevelJsonData::createData());
    two->setTargetType(kTargetCollection);
    two->setCollectionTarget({{"B", 2}, {"C", 5}});
    mask_->reloadLayer(two.get());
    EXPECT_EQ(shownPictures(), 2);
    EXPECT_FALSE(mask_->getLabel(2)->isVisible());
    EXPECT_FALSE(mask_->getLabel(3)->isVisible());
    // Goals come in name order, so C with its count of 5 takes the second slot.
    EXPECT_EQ(mask_->getLabel(1)->getString(), "5");
}

TEST_F(GoalIntro, PlaysShowOnceAndHidesAtItsLastFrame) {
    open("hud_collect5");  // no goal shown, the animation plays all the same
    mask_->setVisible(true);
    auto* timeline = mask_->getTimeLine();
    ASSERT_TRUE(timeline);
    ASSERT_TRUE(timeline->play("show", false));
    // Stops two frames short of the end, where the layer must still show. The four frames after
    // that pass the end by two: for a length of 60, checks at 58 and 62.
    frames(timeline->getEndFrame() - timeline->getStartFrame() - 2);
    EXPECT_TRUE(mask_->isVisible());
    frames(4);
    EXPECT_FALSE(mask_->isVisible());
    EXPECT_FALSE(timeline->isLooping());
}
