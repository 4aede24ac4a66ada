// The progress store: passed levels kept in the settings store and read back for the level map, and the
// pictures of a level's goal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "GameCodes.h"
#include "LevelDataUtils.h"
#include "LevelJsonData.h"
#include "TestSupport.h"
#include "data/DataTest.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scene/Texture.h"

namespace fs = std::filesystem;
using Record = PASS_LEVEL_DATA_RECORD;

namespace {

Record passed(int level, int score, int stars, int kind) {
    Record r;
    r.isNullData = false;
    r.levelId = level;
    r.highScore = score;
    r.starNums = stars;
    r.levelType = kind;
    return r;
}

void expectRecord(const Record& r, int level, int score, int stars, int kind) {
    EXPECT_FALSE(r.isNullData);
    EXPECT_EQ(r.levelId, level);
    EXPECT_EQ(r.highScore, score) << "level " << level;
    EXPECT_EQ(r.starNums, stars) << "level " << level;
    EXPECT_EQ(r.levelType, kind) << "level " << level;
}

// The shared settings store in a temporary data directory, removed afterwards.
class ProgressStore : public ::testing::Test {
protected:
    void SetUp() override {
        tmp_.emplace("progress");
        dir_ = tmp_->path();
        engine::SettingsStore::setDirectory(dir_);
    }
    void TearDown() override { tmp_.reset(); }

    // As after a restart of the game: the store reads the file anew.
    void restart() { engine::SettingsStore::setDirectory(dir_); }
    std::string settingsFile() const { return testsupport::readFile(dir_ + "/settings.json"); }

    std::optional<testsupport::TempDir> tmp_;
    std::string dir_;
    datatest::LogCapture logs_;
    LevelDataUtils* utils_ = LevelDataUtils::getInstance();
};

TEST_F(ProgressStore, SavedLevelsReadBackAfterARestartUnderTheirKeys) {
    EXPECT_TRUE(utils_->getPassLevelRecordVector().empty());
    EXPECT_TRUE(utils_->savePassLevelData(passed(3, 1234, 2, Record::kMoves)));
    EXPECT_TRUE(utils_->savePassLevelData(passed(12, 800, 3, Record::kTimed)));

    // The raw keys, as a player's existing file holds them: the limit kind is stored reversed.
    engine::SettingsStore raw(dir_);
    EXPECT_EQ(raw.getIntegerForKey("LEVEL_HIGH_SCORE3", -1), 1234);
    EXPECT_EQ(raw.getIntegerForKey("LEVEL_ID3", -1), 3);
    EXPECT_EQ(raw.getIntegerForKey("LEVEL_TYPE_MOVES_OR_TIMES3", -1), 1);
    EXPECT_EQ(raw.getIntegerForKey("LEVEL_STAR_NUMS3", -1), 2);
    EXPECT_EQ(raw.getBoolForKey("IS_NULL_DATA3", true), false);
    EXPECT_EQ(raw.getIntegerForKey("LEVEL_TYPE_MOVES_OR_TIMES12", -1), 2);
    EXPECT_EQ(raw.getIntegerForKey("LEVEL_HIGH_SCORE12", -1), 800);

    restart();
    auto records = utils_->getPassLevelRecordVector();
    ASSERT_EQ(records.size(), 2u);
    expectRecord(records[0], 3, 1234, 2, Record::kMoves);
    expectRecord(records[1], 12, 800, 3, Record::kTimed);
    EXPECT_EQ(utils_->getHighScoreById(3), 1234);
    EXPECT_EQ(utils_->getHighScoreById(4), 0);
    EXPECT_TRUE(logs_.lines.empty());
}

TEST_F(ProgressStore, AReplayKeepsTheRecordUnlessItBeatsTheBestScore) {
    ASSERT_TRUE(utils_->savePassLevelData(passed(5, 1000, 2, Record::kMoves)));
    const std::string before = settingsFile();

    // Same or lower score: no key changes, even with more stars or another limit kind shown.
    EXPECT_TRUE(utils_->savePassLevelData(passed(5, 1000, 3, Record::kMoves)));
    EXPECT_TRUE(utils_->savePassLevelData(passed(5, 10, 3, Record::kTimed)));
    EXPECT_EQ(settingsFile(), before);

    // A better score replaces the whole record, fewer stars included.
    EXPECT_TRUE(utils_->savePassLevelData(passed(5, 1001, 1, Record::kMoves)));
    restart();
    auto records = utils_->getPassLevelRecordVector();
    ASSERT_EQ(records.size(), 1u);
    expectRecord(records[0], 5, 1001, 1, Record::kMoves);
}

// A best score or star count stored in another form must not read as 0 and fall to a lower score: a
// number is compared as the number it is, anything else is kept as stored.
TEST_F(ProgressStore, AnUnreadableBestIsNeverReplacedByALowerScore) {
    const struct {
        const char* best;
        int score;
        bool scoreWritten;
        const char* why;
    } cases[] = {
        {"900.0", 100, false, "a float best beats a lower score"},
        {"1e300", 100, false, "a number no float holds still reads as large"},
        {"900.0", 1000, true, "a higher score replaces it"},
        {"\"900\"", 100000, false, "a string cannot be compared: kept"},
        {"null", 100000, false, "nor null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string stored =
            std::string("{\"IS_NULL_DATA5\": false, \"LEVEL_ID5\": 5, \"LEVEL_HIGH_SCORE5\": ") + c.best +
            ", \"LEVEL_STAR_NUMS5\": 3, \"LEVEL_TYPE_MOVES_OR_TIMES5\": 1}";
        testsupport::writeFile(dir_ + "/settings.json", stored);
        restart();
        EXPECT_TRUE(utils_->savePassLevelData(passed(5, c.score, 1, Record::kMoves)));
        engine::SettingsStore raw(dir_);
        if (c.scoreWritten) {
            EXPECT_EQ(raw.getIntegerForKey("LEVEL_HIGH_SCORE5", -1), c.score);
            EXPECT_EQ(raw.getIntegerForKey("LEVEL_STAR_NUMS5", -1), 1);
        } else {
            EXPECT_EQ(settingsFile(), stored);
        }
    }
    // A first pass over an unreadable best opens the level and leaves the best as stored.
    testsupport::writeFile(dir_ + "/settings.json", "{\"LEVEL_HIGH_SCORE6\": [1]}");
    restart();
    EXPECT_TRUE(utils_->savePassLevelData(passed(6, 50, 2, Record::kMoves)));
    engine::SettingsStore raw(dir_);
    EXPECT_EQ(raw.getBoolForKey("IS_NULL_DATA6", true), false);
    EXPECT_EQ(raw.typeOfKey("LEVEL_HIGH_SCORE6"), engine::SettingsStore::Type::Other);
}

TEST_F(ProgressStore, AFirstPassAtScoreZeroStillOpensTheLevel) {
    // The stored best of a never-passed level reads as 0; that must not swallow the first pass.
    ASSERT_TRUE(utils_->savePassLevelData(passed(1, 0, 1, Record::kMoves)));
    auto records = utils_->getPassLevelRecordVector();
    ASSERT_EQ(records.size(), 1u);
    expectRecord(records[0], 1, 0, 1, Record::kMoves);
    // ... and a second pass at 0 is an ordinary replay that changes nothing.
    const std::string before = settingsFile();
    EXPECT_TRUE(utils_->savePassLevelData(passed(1, 0, 3, Record::kTimed)));
    EXPECT_EQ(settingsFile(), before);
}

TEST_F(ProgressStore, RecordsComeInAscendingLevelOrderWithGaps) {
    for (int level : {kLevelCount, 5, 1, 2})
        utils_->savePassLevelData(passed(level, level * 10, 1, Record::kMoves));
    std::vector<int> ids;
    for (const Record& r : utils_->getPassLevelRecordVector()) ids.push_back(r.levelId);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 5, kLevelCount}));
}

TEST_F(ProgressStore, RecordsThatCannotBeStoredWriteNothing) {
    Record flaggedNull = passed(4, 100, 2, Record::kMoves);
    flaggedNull.isNullData = true;
    const struct {
        Record record;
        const char* why;
    } cases[] = {
        {flaggedNull, "a record that says the level was never passed would hide it"},
        {passed(0, 100, 2, Record::kMoves), "level 0 names no row of the map"},
        {passed(kLevelCount + 1, 100, 2, Record::kMoves), "levels past the last are never read back"},
    };
    for (const auto& c : cases) EXPECT_FALSE(utils_->savePassLevelData(c.record)) << c.why;
    EXPECT_FALSE(fs::exists(dir_ + "/settings.json"));
    EXPECT_EQ(logs_.lines.size(), 3u);

    // Stars outside 1..3 (a level file with more than three thresholds) are stored clamped.
    utils_->savePassLevelData(passed(7, 100, 4, Record::kMoves));
    EXPECT_EQ(engine::SettingsStore::getInstance()->getIntegerForKey("LEVEL_STAR_NUMS7"), 3);
}

TEST_F(ProgressStore, DamagedValuesReadAsDefaultsOrClampedAndAreLeftAsStored) {
    const std::string damaged = testsupport::readFile(datatest::fixture("progress/damaged_settings.json"));
    testsupport::writeFile(dir_ + "/settings.json", damaged);
    restart();
    auto records = utils_->getPassLevelRecordVector();

    const struct {
        int level, score, stars, kind;
        const char* why;
    } expected[] = {
        {1, 500, 3, Record::kMoves, "7 stars clamped to 3"},
        {2, 0, 1, Record::kTimed, "a negative best reads as 0; 0 stars clamped to 1"},
        {3, 300, 2, Record::kTimed, "limit kind 9 reads as the default 0, a timed level"},
        {4, 400, 3, Record::kMoves, "LEVEL_ID4 says 40: the key's level wins"},
        {5, 0, 1, Record::kTimed, "every value of the wrong type reads as its default"},
        // 6: IS_NULL_DATA6 is an integer, so it reads as never passed; 7 is flagged never passed.
        {8, 0, 1, Record::kTimed, "only IS_NULL_DATA8 stored: the other values' defaults, no fault"},
        {9, 90, 1, Record::kMoves, "-2 stars clamped to 1"},
        // 60: outside the levels the store knows.
    };
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(expected[i].why);
        expectRecord(records[i], expected[i].level, expected[i].score, expected[i].stars, expected[i].kind);
    }

    // One line per bad value, naming its key.
    const std::vector<std::string> badKeys = {
        "LEVEL_STAR_NUMS1",
        "LEVEL_HIGH_SCORE2",
        "LEVEL_STAR_NUMS2",
        "LEVEL_TYPE_MOVES_OR_TIMES3",
        "LEVEL_ID4",
        "LEVEL_ID5",
        "LEVEL_HIGH_SCORE5",
        "LEVEL_STAR_NUMS5",
        "LEVEL_TYPE_MOVES_OR_TIMES5",
        "IS_NULL_DATA6",
        "LEVEL_STAR_NUMS9",
    };
    for (const std::string& key : badKeys) {
        EXPECT_EQ(std::count_if(logs_.lines.begin(), logs_.lines.end(),
                                [&](const std::string& l) {
                                    return l.find("\"" + key + "\" in ") != std::string::npos;
                                }),
                  1)
            << key;
    }
    EXPECT_EQ(logs_.lines.size(), badKeys.size());

    EXPECT_EQ(utils_->getHighScoreById(2), 0);
    EXPECT_EQ(utils_->getHighScoreById(5), 0);
    // Reading rewrites nothing: the player's file is byte for byte what it was.
    EXPECT_EQ(settingsFile(), damaged);

    // A lower score does not overwrite a damaged record either; a better one repairs it.
    utils_->savePassLevelData(passed(1, 499, 2, Record::kMoves));
    EXPECT_EQ(settingsFile(), damaged);
    utils_->savePassLevelData(passed(1, 501, 2, Record::kMoves));
    EXPECT_EQ(engine::SettingsStore::getInstance()->getIntegerForKey("LEVEL_STAR_NUMS1"), 2);
}

// Goal pictures, drawn from the shipped sheets.
class GoalPictures : public ::testing::Test {
protected:
    LevelJsonData* goal(int targetType, const std::map<std::string, int>& target) {
        LevelJsonData* d = LevelJsonData::createData();
        d->setTargetType(targetType);
        d->setCollectionTarget(target);
        return d;
    }
    engine::Texture* sheet(const char* file) { return engine::TextureCache::getInstance()->addImage(file); }

    datatest::AssetRoot root_{VANTREL_ASSETS};
    LevelDataUtils* utils_ = LevelDataUtils::getInstance();
};

struct Expected {
    const char* name;
    int count;
    const char* sheet;
    float x, y;
};

TEST_F(GoalPictures, EntriesFollowTheTargetInNameOrderWithTheirSheetAndRegion) {
    const char* basic = "OBJ/basic/basic.png";
    const char* obstacle = "OBJ/obstacle/obstacle.png";
    const char* board = "SUB/board/board.png";
    const struct {
        int type;
        std::map<std::string, int> target;
        std::vector<Expected> entries;
        const char* why;
    } cases[] = {
        {kTargetCollection, {{"F", 3}}, {{"F", 3, basic, 2, 162}}, "one kind; F sits on the second row"},
        {kTargetCollection,
         {{"T", 10}, {"A", 20}},
         {{"A", 20, basic, 82, 2}, {"T", 10, obstacle, 242, 2}},
         "ascending names"},
        {kTargetCollection,
         {{"B", 1}, {"Q", 2}, {"T2", 3}},
         {{"B", 1, basic, 162, 2}, {"Q", 2, obstacle, 2, 2}, {"T2", 3, obstacle, 322, 2}},
         "three kinds over both sheets"},
        {kTargetCollection,
         {{"C", 4}, {"D", 5}, {"D2", 6}, {"E", 7}, {"T", 8}},
         {{"C", 4, basic, 242, 2},
          {"D", 5, basic, 322, 2},
          {"E", 7, basic, 402, 2},
          {"T", 8, obstacle, 242, 2}},
         "four shown: D is a colour here, D2 has no picture on a collection goal"},
        {kTargetTile,
         {{"A", 9}, {"D", 12}, {"D2", 30}},
         {{"D", 12, board, 2, 2}, {"D2", 30, board, 82, 2}},
         "a tile goal pictures only the tiles"},
        {kTargetScore, {{"A", 5}}, {}, "a score goal has no pictures"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto goods = utils_->getSpriteVector(goal(c.type, c.target));
        ASSERT_EQ(goods.size(), c.entries.size());
        for (size_t i = 0; i < goods.size(); ++i) {
            const COLLECTION_GOODS& g = goods[i];
            const Expected& e = c.entries[i];
            EXPECT_EQ(g.name, e.name);
            EXPECT_EQ(g.count, e.count);
            EXPECT_EQ(g.rect.origin.x, e.x);
            EXPECT_EQ(g.rect.origin.y, e.y);
            EXPECT_EQ(g.rect.size.width, 78);
            EXPECT_EQ(g.rect.size.height, 78);
            ASSERT_TRUE(g.sprite);
            EXPECT_EQ(g.sprite->getTexture(), sheet(e.sheet));
            EXPECT_EQ(g.sprite->getTextureRect().origin.x, e.x);
        }
    }
    EXPECT_TRUE(utils_->getSpriteVector(nullptr).empty());
}

TEST_F(GoalPictures, AMissingSheetKeepsTheGoalCountsAndIsReported) {
    datatest::AssetRoot empty{datatest::fixture("progress")};
    datatest::LogCapture logs;
    auto goods = utils_->getSpriteVector(goal(kTargetCollection, {{"A", 4}, {"T", 6}}));
    ASSERT_EQ(goods.size(), 2u);
    EXPECT_EQ(goods[1].count, 6);
    EXPECT_EQ(goods[1].sprite->getTexture(), nullptr);
    ASSERT_EQ(logs.lines.size(), 2u);
    EXPECT_NE(logs.lines[0].find("OBJ/basic/basic.png"), std::string::npos);
}

// The regions are fixed; the generated sheets must keep drawing each kind there.
TEST_F(GoalPictures, EveryRegionShowsAPictureOnTheShippedSheets) {
    auto goods = utils_->getSpriteVector(
        goal(kTargetCollection,
             {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}, {"F", 1}, {"T", 1}, {"T2", 1}, {"Q", 1}}));
    auto tiles = utils_->getSpriteVector(goal(kTargetTile, {{"D", 1}, {"D2", 1}}));
    goods.insert(goods.end(), tiles.begin(), tiles.end());
    ASSERT_EQ(goods.size(), 11u);
    for (const COLLECTION_GOODS& g : goods) {
        SCOPED_TRACE(g.name);
        engine::Texture* t = g.sprite->getTexture();
        ASSERT_NE(t, nullptr);
        const int x0 = static_cast<int>(g.rect.origin.x), y0 = static_cast<int>(g.rect.origin.y);
        const int w = static_cast<int>(g.rect.size.width), h = static_cast<int>(g.rect.size.height);
        ASSERT_LE(x0 + w, t->getWidth());
        ASSERT_LE(y0 + h, t->getHeight());
        // Most of the region's centre is drawn (the one-layer tile is half transparent by design): a picture,
        // not the empty space between pictures.
        int opaque = 0, total = 0;
        for (int y = y0 + h / 4; y < y0 + 3 * h / 4; ++y)
            for (int x = x0 + w / 4; x < x0 + 3 * w / 4; ++x, ++total)
                if (t->pixels()[(static_cast<size_t>(y) * t->getWidth() + x) * 4 + 3] >= 64) ++opaque;
        EXPECT_GT(opaque, total / 2);
    }
}

}  // namespace
