// The two readers of a level file: the goal (LevelJsonFileLoader) and the board (VariableSystem), on good
// fixture levels and on broken copies of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "DBSystem.h"
#include "DataTest.h"
#include "GameCodes.h"
#include "GameObjData.h"
#include "LevelJsonData.h"
#include "LevelJsonFileLoader.h"
#include "TestSupport.h"
#include "VariableSystem.h"

using datatest::fixture;
namespace fs = std::filesystem;

namespace {

// A copy of the fixture root in a temporary directory, so that tests can add broken levels to it.
class LevelFiles : public testsupport::Test {
protected:
    void SetUp() override {
        tmp_ = std::make_unique<testsupport::TempDir>("levels");
        dir_ = tmp_->path();
        fs::copy(fixture("data/root"), dir_, fs::copy_options::recursive);
        root_ = std::make_unique<datatest::AssetRoot>(dir_);
        GameObjData::getInstance()->resetForTesting();
        GameObjData::getInstance()->InitObjData();
        VariableSystem::getInstance()->resetForTesting();
    }
    void writeLevel(int level, const std::string& text) {
        testsupport::writeFile(dir_ + "/Level/" + std::to_string(level) + ".json", text);
    }
    std::string levelText(int level) {
        return testsupport::readFile(dir_ + "/Level/" + std::to_string(level) + ".json");
    }

    std::unique_ptr<testsupport::TempDir> tmp_;
    std::string dir_;
    std::unique_ptr<datatest::AssetRoot> root_;
    VariableSystem* vars = VariableSystem::getInstance();
    LevelJsonFileLoader* loader = LevelJsonFileLoader::getInstance();
};

std::vector<std::string> spawnKeys(VariableSystem* vars) {
    std::vector<std::string> keys;
    for (const SpawnChance& s : vars->GetSpawnChance()) keys.push_back(s.getKey());
    return keys;
}

TEST_F(LevelFiles, ScoreGoal) {
    LevelJsonData* data = loader->getJsonData(1);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getLevelId(), 1);
    EXPECT_EQ(data->getLevelType(), kLevelMoves);
    EXPECT_EQ(data->getLevelCondition(), 20);
    EXPECT_EQ(data->getTargetType(), kTargetScore);
    EXPECT_EQ(data->getPassScore(), 1500);
    EXPECT_TRUE(data->getCollectionTarget().empty());
    EXPECT_EQ(data->getStarNums(), (std::vector<int>{1000, 2000, 3000}));
    EXPECT_EQ(data->getTotalScore(), 0);
}

TEST_F(LevelFiles, CollectionGoalKeepsTheTenNamesInByteOrder) {
    LevelJsonData* data = loader->getJsonData(2);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getLevelType(), kLevelTimed);
    EXPECT_EQ(data->getTargetType(), kTargetCollection);
    const std::map<std::string, int> target = data->getCollectionTarget();
    ASSERT_EQ(target.size(), 2u);  // "Z" is no goal name
    EXPECT_EQ(target.begin()->first, "B");
    EXPECT_EQ(target.begin()->second, 5);
    EXPECT_EQ(target.rbegin()->first, "T");
    EXPECT_EQ(target.rbegin()->second, 3);
}

TEST_F(LevelFiles, TileGoalKeepsItsTileCounts) {
    std::string text = levelText(1);
    const std::string score = "\"targetType\": 1,\n    \"target\": 1500";
    ASSERT_NE(text.find(score), std::string::npos);
    text.replace(text.find(score), score.size(),
                 "\"targetType\": 3,\n    \"target\": {\"D\": 12, \"D2\": 4}");
    writeLevel(1, text);
    LevelJsonData* data = loader->getJsonData(1);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getTargetType(), kTargetTile);
    EXPECT_EQ(data->getCollectionTarget(), (std::map<std::string, int>{{"D", 12}, {"D2", 4}}));

    // Every shipped level with a tile goal loads with tiles to clear.
    datatest::AssetRoot shipped(VANTREL_ASSETS);
    int tileGoals = 0;
    for (int level = 1; level <= kLevelCount; ++level) {
        LevelJsonData* shippedData = loader->getJsonData(level);
        ASSERT_NE(shippedData, nullptr) << "level " << level;
        if (shippedData->getTargetType() != kTargetTile) continue;
        ++tileGoals;
        const std::map<std::string, int> target = shippedData->getCollectionTarget();
        EXPECT_TRUE(target.count("D") || target.count("D2")) << "level " << level;
    }
    EXPECT_GT(tileGoals, 0);
}

TEST_F(LevelFiles, TheRecordIsReferenceCountedAndAutoreleased) {
    LevelJsonData* data = loader->getJsonData(1);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(engine::AutoreleasePool::getInstance()->contains(data));
    data->setTotalScore(4321);
    EXPECT_EQ(data->getTotalScore(), 4321);
}

// The map reads a level's file on every tap of it: reading one again and again must not grow the heap
// (a reused parse document kept each earlier parse in its pool, some 3 KB a read).
TEST_F(LevelFiles, ReadingALevelAgainKeepsTheHeapFlat) {
    auto readAndDrain = [this]() {
        ASSERT_NE(loader->getJsonData(1), nullptr);
        engine::AutoreleasePool::getInstance()->clear();
    };
    readAndDrain();
    const size_t before = testsupport::heapInUse();
    if (before == 0) GTEST_SKIP() << "the heap in use is not visible under this allocator (a sanitizer)";
    for (int i = 0; i < 500; ++i) readAndDrain();
    EXPECT_LT(testsupport::heapInUse(), before + 64 * 1024);
}

TEST_F(LevelFiles, NoRecordForALevelWithoutAFile) {
    datatest::LogCapture log;
    EXPECT_EQ(loader->getJsonData(56), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "level: Level/56.json: the file is missing or empty");
}

// Level files are capped at 256 KiB (the shipped ones have at most 3.3 KiB): both readers refuse a larger
// one in one line naming the cap and keep going as for a missing file; one at the cap is read.
TEST_F(LevelFiles, ALevelOverItsCapIsRefusedByBothReaders) {
    const std::string good = levelText(1);
    const size_t cap = size_t{256} << 10;
    for (const size_t size : {cap, cap + 1}) {
        SCOPED_TRACE(size);
        writeLevel(1, good + std::string(size - good.size(), ' '));
        datatest::LogCapture log;
        const bool over = size > cap;
        EXPECT_EQ(loader->getJsonData(1) == nullptr, over);
        vars->InitLevelData(1);
        if (!over) {
            EXPECT_TRUE(log.lines.empty()) << log.lines.front();
            continue;
        }
        const std::string line = "level: Level/1.json: is 262145 bytes, over the 256 KiB cap of level files";
        EXPECT_EQ(log.lines, (std::vector<std::string>{line, line}));
    }
}

TEST_F(LevelFiles, BoardLayersRowAfterRowAndBoardSize) {
    vars->InitLevelData(1);
    for (auto* layer : {&vars->GetGameObj(), &vars->GetGameSub(), &vars->GetGameTop()})
        ASSERT_EQ(layer->size(), 72u);
    EXPECT_EQ(vars->GetGameObj()[19], "A#2#3#1#");  // row 2, column 3 on a board 8 wide
    EXPECT_EQ(vars->GetGameSub()[19], "S#2#3#");
    EXPECT_EQ(vars->GetGameTop()[19], "@#2#3#");
    EXPECT_EQ(DBSystem::getInstance()->rows, 9);
    EXPECT_EQ(DBSystem::getInstance()->cols, 8);
}

TEST_F(LevelFiles, SpawnKeysAscendingAndOnlyPieces) {
    vars->InitLevelData(2);
    EXPECT_EQ(spawnKeys(vars), (std::vector<std::string>{"A", "F"}));
    EXPECT_EQ(vars->GetSpawnChance()[0].chance, 20);
    EXPECT_EQ(vars->GetSpawnChance()[1].getChance(), 10);
}

TEST_F(LevelFiles, SpawnPickIsUniformAndARandomOneTakesTheFirstKey) {
    vars->InitLevelData(2);  // keys A, F
    struct Case {
        float random;
        std::string key;
    };
    const Case cases[] = {{0.0f, "A"}, {0.49f, "A"}, {0.5f, "F"}, {0.99f, "F"}, {1.0f, "A"}};
    for (const Case& c : cases) EXPECT_EQ(vars->pickSpawnKey(c.random), c.key) << c.random;
    for (int i = 0; i < 100; ++i) {
        const std::string key = vars->pickSpawnKey();
        EXPECT_TRUE(key == "A" || key == "F") << key;
    }
}

TEST_F(LevelFiles, AnEmptySpawnListGivesNoKeyAndIsLoggedOncePerLevel) {
    datatest::LogCapture log;
    vars->InitLevelData(3);  // its only spawn key is no piece
    EXPECT_TRUE(vars->GetSpawnChance().empty());
    EXPECT_EQ(vars->pickSpawnKey(), "");
    EXPECT_EQ(vars->pickSpawnKey(1.0f), "");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Level/3.json"), std::string::npos) << log.lines[0];
    vars->InitLevelData(3);
    EXPECT_EQ(vars->pickSpawnKey(), "");
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(LevelFiles, SpawnKeysFollowThePieceTableAsItIsThen) {
    // A key the game once asked for stays in the piece table (as an empty row), so it is walked too.
    GameObjData::getInstance()->GetObjDateByKey("Z");
    vars->InitLevelData(2);
    EXPECT_EQ(spawnKeys(vars), (std::vector<std::string>{"A", "F", "Z"}));
}

// One broken copy of level 1 per case: each is refused with one log line naming the file and the fault,
// by the reader that needs what is broken, and that reader keeps what it had.
TEST_F(LevelFiles, BrokenFilesAreRefusedAndChangeNothing) {
    struct Case {
        const char* what;
        std::string from, to;  // the first `from` in level 1 becomes `to`; an empty `from` replaces the text
        std::string log;       // the expected line after "level: Level/7.json: "
        bool board, goal;      // refused by the board reader, by the goal reader
    };
    const std::string deep(200000, '[');
    const Case cases[] = {
        {"empty file", "", "", "the file is missing or empty", true, true},
        {"not JSON", "", "{\"Objective\": ", "not valid JSON", true, true},
        {"exponent overflow", "", "[0.0000000001e-2147483639]", "not valid JSON", true, true},
        {"deep nesting", "", deep, "not valid JSON", true, true},
        {"root array", "", "[1, 2]", "the root is not a JSON object", true, true},
        {"height a string", "\"height\": 9", "\"height\": \"9\"",
         "\"board\".\"visibleSize\".\"height\" is missing or not an integer", true, false},
        {"width missing", "\"width\": 8", "\"wide\": 8",
         "\"board\".\"visibleSize\".\"width\" is missing or not an integer", true, false},
        {"height zero", "\"height\": 9", "\"height\": 0",
         "\"board\".\"visibleSize\".\"height\" is 0, not 1 to 9", true, false},
        // Larger than the grid: played before, it wrote cells the grid does not have.
        {"height ten", "\"height\": 9", "\"height\": 10",
         "\"board\".\"visibleSize\".\"height\" is 10, not 1 to 9", true, false},
        {"width forty", "\"width\": 8", "\"width\": 40",
         "\"board\".\"visibleSize\".\"width\" is 40, not 1 to 9", true, false},
        {"width two thousand", "\"width\": 8", "\"width\": 2000",
         "\"board\".\"visibleSize\".\"width\" is 2000, not 1 to 9", true, false},
        {"negative count", "\"targetType\": 1,\n    \"target\": 1500",
         "\"targetType\": 2, \"target\": {\"B\": -3}",
         "\"Objective\".\"target\".\"B\" is -3, a negative count", false, true},
        {"board missing", "\"board\"", "\"boards\"", "\"board\" is missing or not an object", true, false},
        {"pieces one row long", "\"height\": 9", "\"height\": 8", "\"board\".\"pieces\" has 9 rows, not 8",
         true, false},
        {"tiles row short", "\"S#0#7#\"", "", "\"board\".\"tiles\"[0] has 7 strings, not 8", true, false},
        {"subjoin missing", "\"subjoin\"", "\"overlays\"", "\"board\".\"subjoin\" is missing or not an array",
         true, false},
        {"cell too few fields", "\"A#2#3#1#\"", "\"A#2#\"",
         "piece at row 2, column 3: \"A#2#\" has 2 fields, not 4", true, false},
        {"empty field", "\"S#4#5#\"", "\"S##5#\"", "tile at row 4, column 5: \"S##5#\" has 2 fields, not 3",
         true, false},
        // Two faults in one file: the first refuses it, in one line.
        {"two rows short", "\"height\": 9", "\"height\": 7", "\"board\".\"pieces\" has 9 rows, not 7", true,
         false},
        {"cell not a string", "\"@#8#7#\"", "7", "\"board\".\"subjoin\"[8][7] is not a string", true, false},
        {"spawn missing", "\"gemSpawnChance\"", "\"spawn\"", "\"gemSpawnChance\" is missing or not an object",
         true, false},
        {"spawn chance not an integer", "\"A\": 10", "\"A\": 1.5",
         "\"gemSpawnChance\".\"A\" is not an integer", true, false},
        {"objective missing", "\"Objective\"", "\"Goal\"", "\"Objective\" is missing or not an object", false,
         true},
        {"limit kind missing", "\"levelTpye\"", "\"levelType\"",
         "\"Objective\".\"levelTpye\" is missing or not an integer", false, true},
        {"score goal not an integer", "\"target\": 1500", "\"target\": \"1500\"",
         "\"Objective\".\"target\" is missing or not an integer (a score goal)", false, true},
        {"collection goal not an object", "\"targetType\": 1", "\"targetType\": 2",
         "\"Objective\".\"target\" is missing or not an object (a collection goal)", false, true},
        {"star score missing", "\"levelMasteryScore2\"", "\"levelMasteryScore\"",
         "\"levelMasteryScore2\" is missing or not an integer", false, true},
    };
    const std::string good = levelText(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.to;
        if (!c.from.empty()) {
            text = good;
            const size_t at = text.find(c.from);
            ASSERT_NE(at, std::string::npos);
            // Cutting a string out of a row also takes the ", " before it.
            if (c.to.empty())
                text.erase(at - 2, c.from.size() + 2);
            else
                text.replace(at, c.from.size(), c.to);
        }
        writeLevel(7, text);
        vars->InitLevelData(2);  // what a refused file must leave in place

        datatest::LogCapture log;
        vars->InitLevelData(7);
        if (c.board) {
            EXPECT_EQ(spawnKeys(vars), (std::vector<std::string>{"A", "F"}));
            EXPECT_EQ(vars->GetGameObj().size(), 9u);
            EXPECT_EQ(DBSystem::getInstance()->rows, 3);
            EXPECT_EQ(DBSystem::getInstance()->cols, 3);
        } else {
            EXPECT_EQ(DBSystem::getInstance()->cols, 8);  // a fault the board reader does not need
        }
        LevelJsonData* data = loader->getJsonData(7);
        EXPECT_EQ(data == nullptr, c.goal);

        const size_t expected = (c.board ? 1u : 0u) + (c.goal ? 1u : 0u);
        ASSERT_EQ(log.lines.size(), expected);
        for (const std::string& line : log.lines)
            EXPECT_EQ(line.rfind("level: Level/7.json: " + c.log, 0), 0u) << line;
    }
}

// Odd but playable goal values are played as read, with one line each naming the file.
TEST_F(LevelFiles, OddGoalValuesAreWarnedAndPlayed) {
    const struct {
        const char* from;
        const char* to;
        const char* log;
    } cases[] = {
        {"\"levelCondition\": 20", "\"levelCondition\": 0",
         "\"Objective\".\"levelCondition\" is 0, not 1 or more; the level is lost at the first check"},
        {"\"levelTpye\": 1", "\"levelTpye\": 3",
         "\"Objective\".\"levelTpye\" is 3, not 1 (moves) or 2 (time); it is played as timed"},
        {"\"target\": 1500", "\"target\": 0",
         "\"Objective\".\"target\" is 0, not a score above 0; the level is won at the first check"},
        {"\"levelMasteryScore3\": 3000", "\"levelMasteryScore3\": 2000",
         "the star scores 1000, 2000, 2000 do not increase; they are used as read"},
    };
    const std::string good = levelText(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text = good;
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        writeLevel(7, text);
        datatest::LogCapture log;
        LevelJsonData* data = loader->getJsonData(7);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(log.lines, std::vector<std::string>{std::string("level: Level/7.json: ") + c.log});
    }
}

}  // namespace
