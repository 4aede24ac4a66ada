// The player's data folder as the binary treats it: a headless run without --data-dir keeps to a
// temporary folder of its own, a folder that is busy or no folder at all is refused before the game
// starts, and a save that fails ends the run with status 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "TestSupport.h"

namespace {

std::string vantrel(const std::string& args) {
    return std::string(VANTREL_BINARY) + " --assets '" + VANTREL_ASSETS + "' --frames 3 " + args + " 2>&1";
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

TEST(DataFolderTest, AHeadlessRunWithoutDataDirLeavesThePlayersFolderUntouched) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir tmp("nodatadir");
    ASSERT_EQ(::mkdir((tmp / "scratch").c_str(), 0755), 0);
    std::string out;
    ASSERT_EQ(testsupport::runCommand("XDG_DATA_HOME='" + tmp / "xdg" + "' HOME='" + tmp / "home" +
                                          "' TMPDIR='" + tmp / "scratch" + "' " + vantrel("--headless"),
                                      &out),
              0)
        << out;
    EXPECT_FALSE(exists(tmp / "xdg")) << out;
    EXPECT_FALSE(exists(tmp / "home")) << out;
    EXPECT_NE(out.find("temporary folder " + tmp / "scratch" + "/vantrel-data-"), std::string::npos) << out;
    std::string left;
    testsupport::runCommand("ls -A '" + tmp / "scratch" + "'", &left);
    EXPECT_EQ(left, "") << "removed at exit";
}

TEST(DataFolderTest, AFolderThatIsBusyOrNoFolderIsRefusedAtStart) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir tmp("refused");
    const std::string busy = tmp / "busy";
    ASSERT_EQ(::mkdir(busy.c_str(), 0755), 0);
    const int held = ::open((busy + "/settings.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);  // another instance, as far as the binary can tell
    testsupport::writeFile(tmp / "plain", "x");

    const struct {
        std::string args;
        int status;
        std::string line;
        bool window;
    } cases[] = {
        {"--headless --data-dir '" + busy + "'", 2,
         "the game is already running with the data folder " + busy, false},
        // No display, so that the box cannot wait for a click: the refusal comes before the window would.
        {"--data-dir '" + busy + "'", 1, "the game is already running with the data folder " + busy, true},
        {"--headless --data-dir '" + tmp / "plain" + "'", 2,
         "the data folder " + tmp / "plain" + " cannot be used: it is not a folder", false},
        {"--headless --data-dir '" + tmp / "plain/sub" + "'", 2,
         "the data folder " + tmp / "plain/sub" + " cannot be used", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
#ifndef VANTREL_HAVE_SDL
        if (c.window) continue;  // no window in this build
#endif
        std::string out;
        EXPECT_EQ(testsupport::runCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + vantrel(c.args), &out),
                  c.status)
            << out;
        EXPECT_EQ(out.rfind("vantrel: " + c.line, 0), 0u) << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
    }
    EXPECT_EQ(testsupport::readFile(tmp / "plain"), "x");
    std::string left;
    testsupport::runCommand("ls -A '" + busy + "'", &left);
    EXPECT_EQ(left, "settings.lock\n") << "nothing of the refused run is written";
    ::close(held);
}

// settings.json links into a folder that is not there (a synced folder not mounted): the first save
// fails, says so once, and the run ends with status 1 instead of 0 with the progress lost.
TEST(DataFolderTest, ASaveThatFailsEndsTheRunWithStatusOne) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir tmp("savefails");
    ASSERT_EQ(::symlink("unmounted/save.json", (tmp / "settings.json").c_str()), 0);
    std::string out;
    EXPECT_EQ(testsupport::runCommand(vantrel("--headless --data-dir '" + tmp.path() + "'"), &out), 1) << out;
    size_t lines = 0;
    for (size_t at = out.find("cannot save"); at != std::string::npos; at = out.find("cannot save", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << out;
    EXPECT_NE(out.find(tmp / "settings.json"), std::string::npos) << out;
}

}  // namespace
