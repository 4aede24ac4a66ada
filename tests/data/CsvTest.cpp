// The CSV reader, the text splitter and the kind tables built on them.
#include <gtest/gtest.h>

#include <filesystem>

#include "DataTest.h"
#include "EntityCreator.h"
#include "GameEvents.h"
#include "GameObjData.h"
#include "HCSVFile.h"
#include "RemoveSystem.h"
#include "StringUtil.h"
#include "TestSupport.h"
#include "engine/services/NotificationCenter.h"

using datatest::fixture;

namespace {

std::vector<std::vector<std::string>> records(const HCSVFile& csv) {
    std::vector<std::vector<std::string>> out(static_cast<size_t>(csv.getRows()));
    for (int r = 0; r < csv.getRows(); ++r)
        for (int c = 0; c < csv.getCols(); ++c)
            out[static_cast<size_t>(r)].push_back(
                csv.getData(static_cast<unsigned>(r), static_cast<unsigned>(c)));
    return out;
}

using Records = std::vector<std::vector<std::string>>;

TEST(HCSVFile, EmptyLinesTakeNoNumberAndALastLineWithoutLineFeedCounts) {
    HCSVFile csv(",");
    ASSERT_TRUE(csv.openFile(fixture("data/csv/lines.csv")));
    EXPECT_EQ(records(csv), (Records{{"a", "b"}, {"c", "d"}}));
}

TEST(HCSVFile, CarriageReturnStaysInTheLastField) {
    const std::string path = fixture("data/csv/crlf.csv");
    ASSERT_NE(testsupport::readFile(path).find("\r\n"), std::string::npos)
        << "the fixture lost its CRLF line ends";
    HCSVFile csv(",");
    ASSERT_TRUE(csv.openFile(path));
    EXPECT_EQ(records(csv),
              (Records{{"free text\r", "", ""}, {"key", "name", "effectsub\r"}, {"A", "red", "Y\r"}}));
}

// Only the text "Y" is true. The last column of a table saved with CRLF line ends keeps its carriage
// return, and "Y\r" must read false like any other near miss.
TEST(KindFlag, OnlyExactlyYIsTrue) {
    HCSVFile csv(",");
    ASSERT_TRUE(csv.openFile(fixture("data/csv/crlf.csv")));
    const std::string lastColumn = csv.getData(2, 2);
    ASSERT_EQ(lastColumn, "Y\r");
    const struct {
        std::string text;
        bool flag;
    } cases[] = {{"Y", true}, {"Yes", false}, {"y", false}, {lastColumn, false},
                 {"", false}, {" Y", false},  {"N", false}};
    for (const auto& c : cases) {
        const ObjRow row{{"move", c.text}};
        EXPECT_EQ(flagOf(row, "move"), c.flag) << "\"" << c.text << "\"";
    }
    EXPECT_FALSE(flagOf(ObjRow{{"move", "Y"}}, "remove")) << "a missing column";
}

TEST(HCSVFile, QuotedFields) {
    HCSVFile csv(",");
    ASSERT_TRUE(csv.openFile(fixture("data/csv/quotes.csv")));
    EXPECT_EQ(records(csv), (Records{{"x,y", "z", "", ""},
                                     {"say \"hi\"", "2", "", ""},
                                     {"abcd", "e", "", ""},
                                     {"", "lead", "trail", ""},
                                     {"open,to the end", "", "", ""}}));
    EXPECT_EQ(csv.getCols(), 4);
}

TEST(HCSVFile, OutOfRangeReadsAsEmptyAndShortRecordsKeepTheirLength) {
    HCSVFile csv(",");
    ASSERT_TRUE(csv.openFile(fixture("data/csv/shape.csv")));
    EXPECT_EQ(csv.getRows(), 6);
    EXPECT_EQ(csv.getCols(), 5);  // the widest record
    EXPECT_EQ(csv.getData(3, 1), "short");
    EXPECT_EQ(csv.getData(3, 2), "");
    EXPECT_EQ(csv.getData(6, 0), "");
    EXPECT_EQ(csv.getData(1000000, 1000000), "");
    EXPECT_EQ(csv.findColsData(0, "A"), 2);
    EXPECT_EQ(csv.findColsData(1, "again"), 5);
    EXPECT_EQ(csv.findColsData(0, "a"), -1);  // byte for byte
    EXPECT_EQ(csv.findColsData(9, "A"), -1);
}

TEST(HCSVFile, ReopeningReplacesTheRecordsAndAFailedOpenChangesNothing) {
    HCSVFile csv(",");
    ASSERT_TRUE(csv.openFile(fixture("data/csv/shape.csv")));
    ASSERT_TRUE(csv.openFile(fixture("data/csv/shape.csv")));
    EXPECT_EQ(csv.getRows(), 6);
    ASSERT_TRUE(csv.openFile(fixture("data/csv/lines.csv")));
    EXPECT_EQ(records(csv), (Records{{"a", "b"}, {"c", "d"}}));
    EXPECT_FALSE(csv.openFile(fixture("data/csv/no-such-file.csv")));
    EXPECT_EQ(records(csv), (Records{{"a", "b"}, {"c", "d"}}));
}

TEST(HCSVFile, SharedReaderSplitsAtCommasAndSeparatorIsASetOfCharacters) {
    EXPECT_EQ(HCSVFile::getInstance(), HCSVFile::getInstance());
    ASSERT_TRUE(HCSVFile::getInstance()->openFile(fixture("data/csv/lines.csv")));
    EXPECT_EQ(HCSVFile::getInstance()->getData(1, 1), "d");

    HCSVFile csv(",;");
    ASSERT_TRUE(csv.openFile(fixture("data/csv/quotes.csv")));
    EXPECT_EQ(csv.getData(0, 0), "x,y");
}

TEST(StringUtil, Split) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"P#Q#R#S#", {"P", "Q", "R", "S"}},  // a delimiter at the end gives no empty piece
        {"A#B##", {"A", "B", "#"}},          // a delimiter at position 0 ends the cutting
        {"#A#B#", {"#A#B#"}},
        {"A##B#", {"A", "#B#"}},
        {"@", {"@"}},
        {"A#B", {"A", "B"}},
        {"", {}},
    };
    auto* util = StringUtil::getInstance();
    for (const Case& c : cases) {
        EXPECT_EQ(util->split(c.text, "#"), c.pieces) << c.text;
        EXPECT_EQ(util->pieceCount(c.text, "#"), c.pieces.size()) << c.text;
        for (size_t i = 0; i <= c.pieces.size(); ++i)
            EXPECT_EQ(util->piece(c.text, "#", i), i < c.pieces.size() ? c.pieces[i] : "")
                << c.text << " " << i;
    }
}

class KindTables : public testsupport::Test {
protected:
    void SetUp() override {
        GameObjData::getInstance()->resetForTesting();
        GameObjData::getInstance()->InitObjData();
        GameObjData::getInstance()->InitSubData();
        GameObjData::getInstance()->InitTopData();
    }
    datatest::AssetRoot root_{fixture("data/root")};
};

TEST_F(KindTables, RowsByKeyFirstRowAndFirstColumnStand) {
    GameObjData* data = GameObjData::getInstance();
    const ObjRow& a = data->GetObjDateByKey("A");
    EXPECT_EQ(cellOf(a, "name"), "red");  // the later row with key A is dropped
    EXPECT_EQ(cellOf(a, "move"), "Y");    // of the two "move" columns the first stands
    EXPECT_TRUE(flagOf(a, "move"));
    EXPECT_FALSE(flagOf(data->GetObjDateByKey("F"), "move"));  // only "Y" is true
    EXPECT_FALSE(flagOf(data->GetObjDateByKey("T"), "move"));

    const ObjRow& b = data->GetObjDateByKey("B");  // a short record
    EXPECT_EQ(cellOf(b, "resource"), "");
    EXPECT_NE(b.find("resource"), nullptr);
    const ObjRow& c = data->GetObjDateByKey("C");  // a long record adds a column named ""
    EXPECT_EQ(cellOf(c, ""), "extra");
    EXPECT_EQ(cellOf(c, "nosuchcolumn"), "");

    EXPECT_EQ(cellOf(data->GetSubDateByKey("X"), "isnull"), "Y");
    // A table without a "key" column keeps its first row, under the empty key.
    EXPECT_EQ(cellOf(data->GetTopDateByKey(""), "name"), "lock");
    EXPECT_EQ(cellOf(data->GetTopDateByKey(""), "key"), "");
}

// The flags the rules read once per kind are the flag columns of that kind's row, in every table.
TEST(KindTablesFlags, EachShippedKindsFlagsAreItsRowsColumns) {
    datatest::AssetRoot root(VANTREL_ASSETS);
    GameObjData* data = GameObjData::getInstance();
    data->resetForTesting();
    data->InitObjData();
    data->InitSubData();
    data->InitTopData();
    using Flag = bool GameObjData::KindFlags::*;
    using Flags = std::vector<std::pair<const char*, Flag>>;
    using F = GameObjData::KindFlags;
    const Flags pieces = {{"remove", &F::remove},
                          {"iscanmovedown", &F::iscanmovedown},
                          {"move", &F::move},
                          {"removebyskill", &F::removebyskill},
                          {"effectround", &F::effectround},
                          {"removebyeffect", &F::removebyeffect},
                          {"effectsub", &F::effectsub},
                          {"effecttop", &F::effecttop}};
    const Flags tiles = {{"isnull", &F::isnull}, {"ismovedown", &F::ismovedown}, {"iseffect", &F::iseffect}};
    const Flags overlays = {{"iseffect", &F::iseffect}, {"downremove", &F::downremove}};
    struct Table {
        const char* name;
        ObjRow& (GameObjData::*row)(const std::string&);
        const F& (GameObjData::*flags)(const std::string&);
        const Flags& columns;
    };
    const Table tables[] = {{"pieces", &GameObjData::GetObjDateByKey, &GameObjData::objFlags, pieces},
                            {"tiles", &GameObjData::GetSubDateByKey, &GameObjData::subFlags, tiles},
                            {"overlays", &GameObjData::GetTopDateByKey, &GameObjData::topFlags, overlays}};
    int set = 0;
    for (const Table& t : tables) {
        // Every key of the table, a key of two letters and one it lacks.
        std::vector<std::string> keys = {"@", "@@"};
        for (const char* file : {"CSV/GameObj.csv", "CSV/GameSub.csv", "CSV/GameTop.csv"}) {
            HCSVFile csv(",");
            ASSERT_TRUE(csv.openFile(file));
            for (int r = 2; r < csv.getRows(); ++r) keys.push_back(csv.getData(static_cast<unsigned>(r), 0));
        }
        for (const std::string& key : keys) {
            const ObjRow& row = (data->*t.row)(key);
            const F& f = (data->*t.flags)(key);
            for (const auto& [column, flag] : t.columns) {
                EXPECT_EQ(f.*flag, flagOf(row, column)) << t.name << " " << key << " " << column;
                set += f.*flag;
            }
            EXPECT_EQ(f.nextlevel, !cellOf(row, "nextlevel").empty()) << t.name << " " << key;
        }
    }
    EXPECT_GT(set, 0);
    data->resetForTesting();
}

TEST(KindTablesRoot, ARelativeAssetRootIsFound) {
    const std::string relative = std::filesystem::relative(fixture("data/root")).string();
    ASSERT_NE(relative[0], '/');
    datatest::AssetRoot root(relative);
    GameObjData::getInstance()->resetForTesting();
    GameObjData::getInstance()->InitObjData();
    EXPECT_EQ(cellOf(GameObjData::getInstance()->GetObjDateByKey("A"), "name"), "red");
    GameObjData::getInstance()->resetForTesting();
}

TEST_F(KindTables, AMissingKeyGetsAnEmptyRowThatTheTableKeeps) {
    GameObjData* data = GameObjData::getInstance();
    std::vector<std::string> keys;
    for (const auto& e : data->GetObjDate()) keys.push_back(e.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "B", "C", "F", "T"}));

    EXPECT_TRUE(data->GetObjDateByKey("@").empty());
    EXPECT_EQ(data->GetObjDate().count("@"), 1u);
    EXPECT_EQ(data->GetObjDate().begin()->first, "@");  // byte order: '@' sorts before 'A'
}

TEST_F(KindTables, TablesLoadOnceUntilReset) {
    GameObjData* data = GameObjData::getInstance();
    {
        datatest::AssetRoot elsewhere(fixture("data/csv"));
        data->InitObjData();  // already loaded: the file is not read again
        EXPECT_EQ(cellOf(data->GetObjDateByKey("A"), "name"), "red");
        data->resetForTesting();
        data->InitObjData();  // no CSV/GameObj.csv here: the table stays empty
        EXPECT_TRUE(data->GetObjDateByKey("A").empty());
    }
    data->InitObjData();  // the failed load is not retried either
    EXPECT_TRUE(data->GetObjDateByKey("A").empty());
}

// The game went on silently with a missing kind or score table; each is now named in one line (the score
// table once, however many scores it could not post).
TEST(MissingTables, TheGameNamesEachMissingOrEmptyTable) {
    const testsupport::TempDir dirDir("tables");
    const std::string& dir = dirDir.path();
    std::filesystem::create_directories(dir + "/CSV");
    testsupport::writeFile(dir + "/CSV/GameTop.csv", "free text\nkey,name\n");  // a header and no kind
    {
        datatest::AssetRoot root(dir);
        datatest::LogCapture log;
        GameObjData* data = GameObjData::getInstance();
        data->resetForTesting();
        data->InitObjData();
        data->InitSubData();
        data->InitTopData();
        RemoveSystem::getInstance()->postScore(3, 3);
        RemoveSystem::getInstance()->postScore(6, 1);
        // The kinds of a missing table name no skeleton: said once, not as "skeleton: .json: not found".
        for (const char* key : {"A", "B"}) {
            const ObjRow& row = data->GetObjDateByKey(key);
            EXPECT_EQ(EntityCreator::createSkeleton(cellOf(row, "resource"), cellOf(row, "name")), nullptr);
        }
        EXPECT_EQ(log.lines,
                  (std::vector<std::string>{
                      "table: CSV/GameObj.csv: missing or empty; every kind of it reads as empty",
                      "table: CSV/GameSub.csv: missing or empty; every kind of it reads as empty",
                      "table: CSV/GameTop.csv: has no kind below its header; every kind of it reads as empty",
                      "score: CSV/ScoreSettlement.csv: missing or empty; no score is posted",
                      "skeleton: a kind (skin \"\") has no \"resource\" in its table and is drawn as nothing",
                  }));
        data->resetForTesting();
    }
}

// A table past its cap (256 KiB, the shipped ones are near 1 KiB) is not read: one line says so, and the
// game goes on as with a missing table. One at the cap is read.
TEST(MissingTables, ATableOverItsCapIsNamedAndReadsAsEmpty) {
    const testsupport::TempDir dirDir("tables");
    std::filesystem::create_directories(dirDir / "CSV");
    const auto table = [&](size_t size) {
        std::string text = "free text\nkey,name\nA,red\n";
        while (text.size() + 8 <= size) text += "Zq,pad\n";
        text.append(size - text.size(), '\n');
        testsupport::writeFile(dirDir / "CSV/GameObj.csv", text);
    };
    datatest::AssetRoot root(dirDir.path());
    GameObjData* data = GameObjData::getInstance();
    for (const size_t size : {size_t{256} << 10, (size_t{256} << 10) + 1}) {
        SCOPED_TRACE(size);
        table(size);
        datatest::LogCapture log;
        data->resetForTesting();
        data->InitObjData();
        const bool over = size > (size_t{256} << 10);
        EXPECT_EQ(cellOf(data->GetObjDateByKey("A"), "name"), over ? "" : "red");
        if (over)
            EXPECT_EQ(log.lines, (std::vector<std::string>{
                                     "table: CSV/GameObj.csv: is 262145 bytes, over the 256 KiB cap of CSV "
                                     "tables; every kind of it reads as empty"}));
        else
            EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    }
    data->resetForTesting();
}

}  // namespace

// The score table is read once, not for every score: it is read again when the asset root changes or the
// shared reader has read another file since.
TEST(ScoreTable, IsReadAgainAfterTheRootOrTheSharedReaderChanged) {
    const testsupport::TempDir a("scores-a"), b("scores-b");
    for (const auto& [dir, points] : {std::make_pair(&a, "7"), std::make_pair(&b, "9")}) {
        std::filesystem::create_directories(*dir / "CSV");
        testsupport::writeFile(*dir / "CSV/ScoreSettlement.csv",
                               std::string("title\nlabel,value\nrecord,points\nthree,") + points + "\n");
        testsupport::writeFile(*dir / "CSV/other.csv", "x,1\ny,2\nz,3\nw,1000\n");
    }
    std::vector<int> posted;
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(&posted, GameEvents::kRemoveObjectAddScore,
                        [&posted](const engine::Payload& p) { posted.push_back(p.asInteger()); });
    auto* scores = RemoveSystem::getInstance();
    {
        datatest::AssetRoot root(a.path());
        scores->postScore(3, 1);
    }
    {
        datatest::AssetRoot root(b.path());
        scores->postScore(3, 1);
        ASSERT_TRUE(HCSVFile::getInstance()->openFile("CSV/other.csv"));
        scores->postScore(3, 1);
    }
    centre->removeAllObservers(&posted);
    EXPECT_EQ(posted, (std::vector<int>{7, 9, 9}));
}
