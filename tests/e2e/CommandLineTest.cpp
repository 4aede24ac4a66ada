// The command line's face: help and version, --opt=value, the manual page and the script language's
// documentation kept in step with the code, and where an installed binary looks for its game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "BinaryRun.h"
#include "Options.h"
#include "Script.h"
#include "TestSupport.h"

namespace {

const std::string kDocs = std::string(VANTREL_ASSETS) + "/../docs";

// Every "--word" in the text (no std::regex: GCC 12 warns inside it under the sanitizers).
std::set<std::string> optionsIn(const std::string& text) {
    std::set<std::string> found;
    auto word = [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; };
    for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 1)) {
        size_t end = at + 2;
        if (end >= text.size() || text[end] < 'a' || text[end] > 'z') continue;
        while (end < text.size() && word(text[end])) ++end;
        found.insert(text.substr(at, end - at));
        at = end - 1;
    }
    return found;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(CommandLine, HelpAndVersionAnywhereOnTheLine) {
    SKIP_WITHOUT_PROGRAMS();
    const std::string first = versionLine() + ": a match-three puzzle game\n";
    const struct {
        const char* args;
        const char* has;     // in the text
        const char* hasNot;  // "": nothing
    } cases[] = {
        {"--help", "--screenshot", ""},
        {"--headless --frames x --help", "--games", ""},  // wins over a mistake before it
        {"sim --help", "--games", "--screenshot"},
        {"sim --games 3 -h", "--jobs", "--screenshot"},
        {"sim merge --help", "sim merge", "--games"},
        {"check-assets --help", "check-assets [DIR]", "--games"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output.rfind(first, 0), 0u) << r.output;
        EXPECT_NE(r.output.find(c.has), std::string::npos) << r.output;
        if (*c.hasNot) {
            EXPECT_EQ(r.output.find(c.hasNot), std::string::npos) << r.output;
        }
        EXPECT_NE(r.output.find("exit status:"), std::string::npos) << r.output;
    }
    const std::string version = versionLine();  // "vantrel X.Y.Z"
    EXPECT_EQ(version.rfind("vantrel ", 0), 0u) << version;
    EXPECT_EQ(version.find_first_not_of("0123456789.", 8), std::string::npos) << version;
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
    for (const char* args : {"--version", "--headless --version", "sim --version"}) {
        const CliRun r = runCli(args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_EQ(r.output, versionLine() + "\n") << args;
    }
}

// The same run written both ways gives the same trace: every value reached its option.
TEST(CommandLine, OptEqualsValueIsOptSpaceValue) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir dir("cli-eq");
    const std::string common = " --headless --assets '" + std::string(VANTREL_ASSETS) + "' ";
    const CliRun spaced = runCli(common + "--data-dir '" + dir / "a" +
                                 "' --level 2 --seed 9 --frames 40 --trace '" + dir / "spaced.jsonl" + "'");
    const CliRun equals = runCli(common + "--data-dir='" + dir / "b" +
                                 "' --level=2 --seed=9 --frames=40 --trace='" + dir / "equals.jsonl" + "'");
    ASSERT_EQ(spaced.status, 0) << spaced.output;
    ASSERT_EQ(equals.status, 0) << equals.output;
    const std::string trace = testsupport::readFile(dir / "spaced.jsonl");
    EXPECT_NE(trace.find("\"level\":2"), std::string::npos) << trace.substr(0, 400);
    EXPECT_EQ(testsupport::readFile(dir / "equals.jsonl"), trace);
}

// A count written for a larger machine runs here, on at most 4 x the cores, and says so.
TEST(CommandLine, SimJobsAboveFourTimesTheCoresAreClampedWithALine) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir dir("cli-jobs");
    const CliRun r = runCli("sim --levels 1-1 --games 1 --jobs 100000 --out '" + dir / "r.json" + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(
        r.output.find("--jobs 100000 is more than 4 x the cores here: using " + std::to_string(maxJobs())),
        std::string::npos)
        << r.output;
}

// The hand-written page names every option of --help and nothing else, and the same version.
TEST(CommandLine, ManPageFollowsHelp) {
    std::string page = testsupport::readFile(kDocs + "/vantrel.6");
    ASSERT_FALSE(page.empty());
    // roff writes a hyphen as "\-".
    page = replaceAll(page, "\\-", "-");
    EXPECT_EQ(optionsIn(page), optionsIn(helpText()));
    // The simulator's own section names every option of its own --help.
    const size_t sim = page.find(".SS sim\n");
    ASSERT_NE(sim, std::string::npos);
    std::set<std::string> simHelp = optionsIn(helpText("sim"));
    simHelp.erase("--opt");  // "--opt=value", the help's note on how options take values
    EXPECT_EQ(optionsIn(page.substr(sim, page.find(".SH", sim) - sim)), simHelp);
    EXPECT_NE(page.find(".TH VANTREL 6 \""), std::string::npos);
    EXPECT_NE(page.find("\"" + versionLine() + "\""), std::string::npos)
        << "the .TH line names another version";
    for (const char* section : {".SH EXIT STATUS", ".SS sim and sim merge", ".SS check-assets"})
        EXPECT_NE(page.find(section), std::string::npos) << section;
    for (const ScriptRunner::Verb& v : ScriptRunner::verbs())
        EXPECT_NE(page.find(std::string(".BR ") + v.name + " ,"), std::string::npos) << v.name;
}

// docs/headless-runner.md describes each command of the parser's table in a bullet of its own, and no
// command that the parser does not have.
TEST(CommandLine, ScriptDocDescribesEveryVerbOfTheParser) {
    const std::string doc = testsupport::readFile(kDocs + "/headless-runner.md");
    const size_t from = doc.find("## The script language");
    ASSERT_NE(from, std::string::npos);
    const size_t to = doc.find("\n## ", from + 1);
    std::istringstream section(doc.substr(from, to - from));
    std::set<std::string> documented;
    for (std::string line; std::getline(section, line);) {
        if (line.rfind("- `", 0) != 0) continue;
        const size_t end = line.find_first_of(" `", 3);
        if (end != std::string::npos) documented.insert(line.substr(3, end - 3));
    }
    std::set<std::string> verbs = {"at"};  // the prefix
    for (const ScriptRunner::Verb& v : ScriptRunner::verbs()) verbs.insert(v.name);
    EXPECT_EQ(documented, verbs);
    EXPECT_NE(helpText().find("docs/headless-runner.md"), std::string::npos);
}

// A copy of the binary outside its build folder is an installed one: it reads <prefix>/share/vantrel/assets
// and nothing else, whatever folder named assets/ the player stands in.
TEST(CommandLine, AnInstalledBinaryReadsOnlyItsOwnDataFolder) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir dir("cli-installed");
    std::filesystem::create_directories(dir / "prefix/bin");
    std::filesystem::copy_file(VANTREL_BINARY, dir / "prefix/bin/vantrel");
    const std::string binary = dir / "prefix/bin/vantrel";
    // A folder that would be taken for a broken game: every table empty.
    std::filesystem::create_directories(dir / "cwd/assets/CSV");
    std::filesystem::create_directories(dir / "cwd/assets/Level");
    testsupport::writeFile(dir / "cwd/assets/CSV/GameObj.csv", "");
    // The player's own saved game stays out of it.
    const std::string inCwd =
        "cd '" + dir / "cwd" + "' && unset VANTREL_ASSETS && export XDG_DATA_HOME='" + dir / "xdg" + "' && ";

    // No game data yet: one line naming the folder, exit 1.
    CliRun r;
    std::filesystem::create_directories(dir / "data");
    r.status = testsupport::runCommand(
        inCwd + "'" + binary + "' --headless --frames 1 --data-dir '" + dir / "data" + "' 2>&1", &r.output);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(r.output.rfind("vantrel: no game data in " + dir / "prefix/share/vantrel/assets", 0), 0u)
        << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;

    std::filesystem::create_directories(dir / "prefix/share/vantrel");
    std::filesystem::create_directory_symlink(VANTREL_ASSETS, dir / "prefix/share/vantrel/assets");
    r.status = testsupport::runCommand(inCwd + "'" + binary + "' check-assets 2>&1", &r.output);
    EXPECT_EQ(r.status, 0) << r.output;
    r.status = testsupport::runCommand(inCwd + "'" + binary + "' --headless --frames 2 2>&1", &r.output);
    EXPECT_EQ(r.status, 0) << r.output;
    // $VANTREL_ASSETS still chooses.
    r.status = testsupport::runCommand(
        inCwd + "VANTREL_ASSETS=elsewhere '" + binary + "' --headless --frames 1 2>&1", &r.output);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("no game data in " + dir / "cwd/elsewhere"), std::string::npos) << r.output;
}
