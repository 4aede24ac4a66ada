// `vantrel check-assets`: the shipped assets pass, and each kind of fault in a copy of the small fixture root
// gives its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "CheckAssets.h"
#include "DataTest.h"
#include "GameCodes.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The fixture root holds one level; the check wants 1 to 55, so the copy gets it 55 times.
testsupport::TempDir copyMiniRoot() {
    testsupport::TempDir root("check-assets");
    const std::string& dir = root.path();
    // Copying a directory puts its contents, not the directory itself, into the target, so the
    // fixture's Level and CSV end up directly under the new root. This has to come first: the
    // later copies go into OBJ and OBJ/mini, and the filesystem calls used there do not create
    // missing parent directories.
    fs::copy(datatest::fixture("assets-mini"), dir, fs::copy_options::recursive);
    // The skeletons the check reads: the shipped ones, with the piece skeleton under the fixture's name.
    const std::string shipped = VANTREL_ASSETS;
    // The fixture may already have files at these paths, and without overwrite_existing the copy
    // would throw on the first one that exists.
    for (const char* art : {"FX", "SUB", "OBJ/cover"})
        fs::copy(shipped + "/" + art, dir + "/" + art,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The fixture's pieces and crates share one skeleton: the shipped piece skeleton, with crate skins.
    std::string json = testsupport::readFile(shipped + "/OBJ/basic/basic.json");
    // The searched text is 10 characters long, so adding 10 gives the place just after the opening
    // brace, and a replaced length of 0 makes this a pure insertion. The file must spell it
    // exactly so, with one space after the colon. The inserted text ends in a comma, so at least
    // one shipped skin has to follow for the JSON to stay valid.
    json.replace(json.find("\"skins\": {") + 10, 0,
                 R"("crate": {"region": "red"}, "crate2": {"region": "red"}, )");
    testsupport::writeFile(dir + "/OBJ/mini/mini.json", json);
    // The atlas is renamed to match mini.json, but its text is copied unchanged. The image
    // therefore keeps the name basic.png, so that an image name inside the atlas still fits.
    fs::copy_file(shipped + "/OBJ/basic/basic.atlas", dir + "/OBJ/mini/mini.atlas",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(shipped + "/OBJ/basic/basic.png", dir + "/OBJ/mini/basic.png",
                  fs::copy_options::overwrite_existing);
    // Starts at 2 because Level/1.json is the source. All the levels are then byte for byte the
    // same, so the edits made to Level/7.json below must match the text of the fixture's level 1.
    // There is no overwrite option here: a second level in the fixture would make this throw.
    for (int level = 2; level <= kLevelCount; ++level)
        fs::copy_file(dir + "/Level/1.json", dir + "/Level/" + std::to_string(level) + ".json");
    return root;
}

// The number of files in a passing run's summary line, -1 when the output is not one.
int filesOk(const std::string& out) {
    const std::string head = "check-assets: ", tail = " files OK\n";
    // The length test comes first so that head and tail cannot overlap and at least one character
    // is left between them. rfind with position 0 only matches at the start. For "check-assets: 61
    // files OK\n" the head takes 14 characters and the tail 10, which leaves "61".
    if (out.size() <= head.size() + tail.size() || out.rfind(head, 0) != 0 ||
        out.compare(out.size() - tail.size(), tail.size(), tail) != 0)
        return -1;
    const std::string n = out.substr(head.size(), out.size() - head.size() - tail.size());
    // Rejects anything but digits before std::stoi sees it, since stoi would accept "61 x" as 61
    // and throw on plain words. It also turns away output with further lines between a matching
    // start and end.
    if (n.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(n);
}

// Every root holds at least its four tables and the 55 levels.
constexpr int kAtLeast = 4 + kLevelCount;

// Counts the files by running the check on an unedited copy, so the expected total follows the
// fixture and the shipped skeletons without a number to maintain here. The result is -1 if that
// run reports a fault, which callers must rule out.
int miniRootFiles() {
    const testsupport::TempDir root = copyMiniRoot();
    std::ostringstream out;
    runCheckAssets(root.path(), out);
    return filesOk(out.str());
}

// Splits at line feeds and drops them. A line feed at the very end adds no empty entry, so
// "a\nb\n" gives two lines; the fault count below relies on that. Empty text gives an empty
// vector.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Changes only the first match and writes the file back, so several edits to one file build on
// each other in order. A text that is not found fails the test, which keeps a stale edit from
// testing an intact file. ASSERT_NE needs a void function and leaves only this one: the caller
// carries on.
void replaceIn(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = testsupport::readFile(path);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << path;
    text.replace(at, from.size(), to);
    testsupport::writeFile(path, text);
}

TEST(CheckAssets, ShippedAssetsPass) {
    const std::string assets = VANTREL_ASSETS;
    // Stops here when the path is wrong, so that the cause is named instead of a long list of
    // faults.
    ASSERT_TRUE(fs::exists(assets + "/Level/1.json")) << "the shipped assets are missing from " << assets;
    std::ostringstream out;
    EXPECT_EQ(runCheckAssets(assets, out), 0) << out.str();
    EXPECT_GE(filesOk(out.str()), kAtLeast) << out.str();
}

// The baseline for the fault cases: if the unedited copy had a fault of its own, that line would
// show up in each of them too.
TEST(CheckAssets, FixtureRootPasses) {
    const testsupport::TempDir root = copyMiniRoot();
    std::ostringstream out;
    EXPECT_EQ(runCheckAssets(root.path(), out), 0) << out.str();
    EXPECT_GE(filesOk(out.str()), kAtLeast) << out.str();
}

// Each case breaks one file in a fresh copy, then looks at the return value, the fault lines and
// the closing summary. A new case must cause faults in a single file only, though it may cause
// several there.
TEST(CheckAssets, EachFaultHasItsLine) {
    using Edits = std::vector<std::pair<std::string, std::string>>;  // the first `from` becomes `to`
    struct Case {
        const char* file;
        // Some faults need two changes at once: a colour "D" is only a fault on a tile-goal level,
        // so those cases switch the goal type as well as placing or spawning the colour.
        Edits edits;
        std::string line;  // the start of one of the lines printed
    };
    // Each search text must match the fixture byte for byte, including line feeds and indentation.
    // Surrounding characters pick the place: the closing brackets after "@#0#0#0#" tie that edit
    // to the last cell of the layer, which on a board 4 wide and 3 high is row 2, column 3.
    // Expected lines may stop early, as "not valid JSON (" does, because only their start is
    // compared.
    const Case cases[] = {
        {"Level/7.json",
         {{"\"height\": 3", "\"height\": \"3\""}},
         "Level/7.json: \"board\".\"visibleSize\".\"height\" is missing or not an integer"},
        {"Level/7.json",
         {{"\"width\": 4", "\"width\": 5"}},
         "Level/7.json: \"board\".\"pieces\"[0] has 4 strings, not 5"},
        {"Level/7.json",
         {{"\"X#0#0#\"", "\"X#0#\""}},
         "Level/7.json: tile at row 0, column 3: \"X#0#\" has 2 fields, not 3"},
        {"Level/7.json",
         {{"\"T#0#0#0#\"", "\"W#0#0#0#\""}},
         "Level/7.json: piece at row 0, column 0: key \"W\" is no key of CSV/GameObj.csv"},
        // An overlay's key in the tile layer: each layer is looked up in its own table.
        {"Level/7.json",
         {{"\"D2#0#0#\"", "\"L#0#0#\""}},
         "Level/7.json: tile at row 1, column 2: key \"L\" is no key of CSV/GameSub.csv"},
        {"Level/7.json",
         {{"\"L#0#0#\"", "\"K#0#0#\""}},
         "Level/7.json: overlay at row 1, column 2: key \"K\" is no key of CSV/GameTop.csv"},
        {"Level/7.json",
         {{"{\"A\": 10, \"B\": 10, \"C\": 10}", "{\"Z\": 10}"}},
         "Level/7.json: spawn key \"Z\" is no piece"},
        {"Level/7.json",
         {{"{\"A\": 10, \"B\": 10, \"C\": 10}", "{}"}},
         "Level/7.json: no spawn key is a piece: no new piece can be drawn"},
        {"Level/7.json",
         {{"\"targetType\": 2, \"target\": {\"A\": 5, \"T\": 1}",
           "\"targetType\": 3, \"target\": {\"D2\": 1}"},
          {"\"@#0#0#0#\"]\n    ]", "\"D#0#0#0#\"]\n    ]"}},
         "Level/7.json: a tile-goal level places the colour \"D\" at row 2, column 3"},
        {"Level/7.json",
         {{"\"targetType\": 2, \"target\": {\"A\": 5, \"T\": 1}",
           "\"targetType\": 3, \"target\": {\"D2\": 1}"},
          {"\"C\": 10}", "\"D\": 10}"}},
         "Level/7.json: a tile-goal level spawns the colour \"D\""},
        {"Level/7.json",
         {{"\"P2#0#1#\"", "\"P2#0#2#\""}},
         "Level/7.json: sending transfer end 1 at row 0, column 1 has no receiving end"},
        {"Level/7.json",
         {{"\"P1#0#1#\"", "\"@#0#0#\""}},
         "Level/7.json: receiving transfer end 1 at row 2, column 1 has no sending end"},
        {"Level/7.json",
         {{"\"T\": 1}", "\"D2\": 1}"}},
         "Level/7.json: \"Objective\".\"target\".\"D2\" is a tile and is not shown on a collection goal"},
        {"Level/7.json",
         {{"\"T\": 1}", "\"Z\": 1}"}},
         "Level/7.json: \"Objective\".\"target\".\"Z\" is no goal name"},
        {"Level/7.json",
         {{"\"levelMasteryScore2\": 2000", "\"levelMasteryScore2\": 900"}},
         "Level/7.json: the star scores 1000, 900, 3000 do not increase"},
        {"Level/7.json",
         {{"\"levelTpye\": 1", "\"levelTpye\": true"}},
         "Level/7.json: \"Objective\".\"levelTpye\" is missing or not an integer"},
        {"Level/7.json", {{"{\n", "[\n"}}, "Level/7.json: not valid JSON ("},
        {"CSV/GameObj.csv",
         {{",effecttop\n", ",effecttop\r\n"}},
         "CSV/GameObj.csv: column \"effecttop\" is missing (its name ends with a carriage return: use LF "
         "line ends)"},
        {"CSV/GameObj.csv",
         {{"A,red,OBJ/mini/mini,1,,Y", "A,red,OBJ/mini/mini,1,,y"}},
         "CSV/GameObj.csv: key \"A\": \"move\" is \"y\", not Y, N or empty"},
        {"CSV/GameObj.csv",
         {{"T,crate,OBJ/mini/mini,2", "T,crate,OBJ/mini/mini,two"}},
         "CSV/GameObj.csv: key \"T\": \"resourcetype\" is \"two\", not a whole number"},
        {"CSV/GameObj.csv",
         {{"T2,crate2,OBJ/mini/mini,2,T", "T2,crate2,OBJ/mini/mini,2,T3"}},
         "CSV/GameObj.csv: key \"T2\": \"nextlevel\" names \"T3\", which is no key of this table"},
        {"CSV/GameObj.csv",
         {{"G,colorball,OBJ/mini/mini", "G,colorball,OBJ/gone/gone"}},
         "CSV/GameObj.csv: key \"G\": the file OBJ/gone/gone.json is missing"},
        {"CSV/GameSub.csv",
         {{"D,D,N,S", "D,D,N,S2"}},
         "CSV/GameSub.csv: key \"D\": \"nextlevel\" names \"S2\", which is no key of this table"},
        {"FX/pop/pop.json", {{"\"add\": {", "\"burst\": {"}}, "FX/pop/pop.json: has no animation \"add\""},
        {"OBJ/mini/mini.json",
         {{"\"string\": \"fall\"", "\"string\": \"drop\""}},
         "OBJ/mini/mini.json: animation \"remove\" has no event \"fall\" at least two frames before its end"},
        {"FX/impulse/impulse.json", {{"{", "["}}, "FX/impulse/impulse.json: not valid JSON"},
        {"CSV/ScoreSettlement.csv",
         {{"five,40", "five,forty"}},
         "CSV/ScoreSettlement.csv: record 5: field 1 is \"forty\", not a whole number"},
        // What the game refuses or clamps when it reads the file, flagged the same way here.
        {"CSV/ScoreSettlement.csv",
         {{"five,40", "five,2147483647"}},
         "CSV/ScoreSettlement.csv: record 5: field 1 is 2147483647, beyond 0 to 1000000"},
        {"Level/7.json",
         {{"\"width\": 4", "\"width\": 40"}},
         "Level/7.json: \"board\".\"visibleSize\".\"width\" is 40, not 1 to 9"},
        {"Level/7.json",
         {{"\"T\": 1}", "\"T\": -1}"}},
         "Level/7.json: \"Objective\".\"target\".\"T\" is -1, a negative count"},
        {"Level/7.json",
         {{"\"levelTpye\": 1", "\"levelTpye\": 4"}},
         "Level/7.json: \"Objective\".\"levelTpye\" is 4, not 1 (moves) or 2 (time)"},
        // Two crates side by side in the top row: no fall, refill or slide reaches the cells under the
        // corner one, found by the game's own movement rules.
        {"Level/7.json",
         {{"[\"T#0#0#0#\", \"@#0#0#0#\",", "[\"T#0#0#0#\", \"T#0#0#0#\","}},
         "Level/7.json: no piece ever reaches (1,0), (2,0)"},
    };
    // Taken once, before the loop. The edits change text but add or remove no file, so the same
    // total is expected in each summary, even where a table is made to name a missing file.
    const int files = miniRootFiles();
    ASSERT_GE(files, kAtLeast);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const testsupport::TempDir root = copyMiniRoot();
        const std::string& dir = root.path();
        for (const auto& [from, to] : c.edits) replaceIn(dir + "/" + c.file, from, to);
        std::ostringstream out;
        // The value is 1 however many faults are found; the scenes test below gets 1 with three of
        // them.
        EXPECT_EQ(runCheckAssets(dir, out), 1);
        const std::vector<std::string> printed = lines(out.str());
        EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [&](const std::string& l) {
            return l.rfind(c.line, 0) == 0;
        })) << out.str();
        // Only the broken file is named, and the summary line counts it.
        for (size_t i = 0; i + 1 < printed.size(); ++i)
            EXPECT_EQ(printed[i].rfind(c.file, 0), 0u) << printed[i];
        // The last line is the summary, so the faults number one less than the lines. Two lines
        // give "1 fault in 1 of 61 files" when files is 61, and three give "2 faults".
        EXPECT_EQ(printed.back(),
                  std::string("check-assets: ") +
                      (printed.size() == 2 ? "1 fault" : std::to_string(printed.size() - 1) + " faults") +
                      " in 1 of " + std::to_string(files) + " files");
    }
}

TEST(CheckAssets, TheBinaryReportsABrokenLevelAndExitsWithOne) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir root = copyMiniRoot();
    const std::string& dir = root.path();
    std::string output;
    // The redirection puts error output into the same string, so a stray message there makes
    // filesOk return -1 below.
    ASSERT_EQ(
        testsupport::runCommand(std::string(VANTREL_BINARY) + " check-assets " + dir + " 2>&1", &output), 0)
        << output;
    EXPECT_EQ(filesOk(output), miniRootFiles()) << output;

    // Valid JSON with a number where an object belongs, so the fault reported is about the type
    // and not about parsing.
    testsupport::writeFile(dir + "/Level/9.json", "{\"Objective\": 3}");
    // Level 55 is the last one expected, so its absence must be noticed from the fixed range of
    // levels, as no file is left to find.
    fs::remove(dir + "/Level/55.json");
    ASSERT_EQ(
        testsupport::runCommand(std::string(VANTREL_BINARY) + " check-assets " + dir + " 2>&1", &output), 1)
        << output;
    const std::vector<std::string> printed = lines(output);
    // Here whole lines are compared, unlike the prefix match in the case table.
    EXPECT_NE(
        std::find(printed.begin(), printed.end(), "Level/9.json: \"Objective\" is missing or not an object"),
        printed.end())
        << output;
    EXPECT_NE(std::find(printed.begin(), printed.end(), "Level/55.json: missing or empty"), printed.end())
        << output;
    // Only the start is checked, as the small level 9 may give more fault lines than the one
    // looked for above.
    EXPECT_EQ(printed.back().rfind("check-assets: ", 0), 0u) << output;
}

TEST(CheckAssets, ScenesFontsAndImagesAreChecked) {
    const testsupport::TempDir root = copyMiniRoot();
    const std::string& dir = root.path();
    fs::create_directories(dir + "/CSBFILE");
    fs::create_directories(dir + "/fonts");
    // The two scenes differ only in the node type, so the fault in bad.csb must come from
    // "Gadget", and good.csb shows that the rest of the text is accepted.
    testsupport::writeFile(dir + "/CSBFILE/good.csb",
                           R"({"size":[10,10],"root":{"type":"Node","name":"r"}})");
    testsupport::writeFile(dir + "/CSBFILE/bad.csb",
                           R"({"size":[10,10],"root":{"type":"Gadget","name":"r"}})");
    // The page names gone.png, which this test never writes.
    testsupport::writeFile(dir + "/fonts/bad.fnt",
                           "common lineHeight=10 base=8 scaleW=64 scaleH=64 pages=1\n"
                           "page id=0 file=\"gone.png\"\n");
    // A PNG whose header is sound and whose data is cut off: the game only finds out when it first draws it.
    std::string png = testsupport::readFile(dir + "/OBJ/mini/basic.png");
    // The first 100 bytes hold the 8-byte signature and the 25-byte header chunk, 33 in all, and
    // then the data breaks off. The cut goes into a new file so that basic.png stays whole and the
    // skeleton beside it gains no fault.
    testsupport::writeFile(dir + "/OBJ/mini/cut.png", png.substr(0, 100));
    std::ostringstream out;
    EXPECT_EQ(runCheckAssets(dir, out), 1);
    const std::vector<std::string> printed = lines(out.str());
    auto startsWith = [&](const std::string& prefix) {
        return std::any_of(printed.begin(), printed.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(startsWith("CSBFILE/bad.csb: ")) << out.str();
    EXPECT_FALSE(startsWith("CSBFILE/bad.csb: CSBFILE/bad.csb")) << out.str();  // named once
    EXPECT_TRUE(startsWith("fonts/bad.fnt: ")) << out.str();
    EXPECT_TRUE(startsWith("OBJ/mini/cut.png: cannot be decoded as an image")) << out.str();
    EXPECT_FALSE(startsWith("CSBFILE/good.csb")) << out.str();
    // Three faults in three files means one line for each broken file and none for the good scene.
    // The total after "of" is left out of the comparison, since the added files may raise it.
    EXPECT_EQ(printed.back().rfind("check-assets: 3 faults in 3 of ", 0), 0u) << out.str();
}

}  // namespace
