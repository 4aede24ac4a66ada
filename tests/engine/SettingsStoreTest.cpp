#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/services/JsonUtil.h"

namespace {

using engine::SettingsStore;

std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        tmp_ = std::make_unique<testsupport::TempDir>("settings");
        dir_ = tmp_->path();
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { logs_.push_back(line); });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
        tmp_.reset();
    }
    std::string file() const { return dir_ + "/settings.json"; }

    std::unique_ptr<testsupport::TempDir> tmp_;
    std::string dir_;
    std::vector<std::string> logs_;
};

TEST_F(SettingsStoreTest, TypedGetReturnsTheDefaultForMissingOrOtherTypes) {
    SettingsStore store(dir_);
    EXPECT_FALSE(store.hasKey("music"));
    EXPECT_EQ(store.getBoolForKey("music", true), true);
    EXPECT_EQ(store.getIntegerForKey("level", 7), 7);
    EXPECT_EQ(store.getFloatForKey("volume", 0.5f), 0.5f);
    EXPECT_EQ(store.getStringForKey("name", "none"), "none");
    EXPECT_FALSE(exists(file())) << "reading writes nothing";

    store.setBoolForKey("music", false);
    store.setIntegerForKey("level", 12);
    store.setFloatForKey("volume", 0.3f);
    store.setStringForKey("name", "x");
    EXPECT_EQ(store.getBoolForKey("music", true), false);
    EXPECT_EQ(store.getIntegerForKey("level", 7), 12);
    EXPECT_EQ(store.getFloatForKey("volume", 0.5f), 0.3f);
    EXPECT_EQ(store.getStringForKey("name", "none"), "x");
    // Another type reads as the default; an integer widens to a float.
    EXPECT_EQ(store.getIntegerForKey("name", -1), -1);
    EXPECT_EQ(store.getStringForKey("level", "d"), "d");
    EXPECT_EQ(store.getBoolForKey("level", true), true);
    EXPECT_EQ(store.getFloatForKey("level", 0), 12.0f);
    EXPECT_TRUE(logs_.empty());
}

TEST_F(SettingsStoreTest, ValuesSurviveARestart) {
    {
        SettingsStore store(dir_);
        store.setBoolForKey("on", true);
        store.setIntegerForKey("level", -2147483647 - 1);
        store.setFloatForKey("third", 1.0f / 3);
        store.setFloatForKey("whole", 2.0f);
        store.setStringForKey("text", "quote \" slash \\ \xc3\xa9 end");
        store.setIntegerForKey("level2", 5);
        store.setIntegerForKey("level2", 6);  // overwritten
    }
    SettingsStore again(dir_);
    EXPECT_EQ(again.getBoolForKey("on", false), true);
    EXPECT_EQ(again.getIntegerForKey("level", 0), -2147483647 - 1);
    EXPECT_EQ(again.getFloatForKey("third", 0), 1.0f / 3);
    EXPECT_EQ(again.getFloatForKey("whole", 0), 2.0f);
    EXPECT_EQ(again.getIntegerForKey("whole", -1), -1) << "a float stays a float";
    EXPECT_EQ(again.getStringForKey("text", ""), "quote \" slash \\ \xc3\xa9 end");
    EXPECT_EQ(again.getIntegerForKey("level2", 0), 6);
    EXPECT_FALSE(exists(file() + ".tmp"));
}

TEST_F(SettingsStoreTest, NonFiniteFloatDoesNotTearTheFile) {
    {
        SettingsStore store(dir_);
        store.setIntegerForKey("level", 9);
        store.setFloatForKey("nan", std::numeric_limits<float>::quiet_NaN());
        store.setFloatForKey("inf", std::numeric_limits<float>::infinity());
    }
    rapidjson::Document doc;
    EXPECT_TRUE(engine::parseJson(testsupport::readFile(file()), doc)) << testsupport::readFile(file());
    SettingsStore again(dir_);
    EXPECT_EQ(again.getIntegerForKey("level", 0), 9);
    EXPECT_TRUE(logs_.empty());
}

TEST_F(SettingsStoreTest, CrashBeforeTheRenameLeavesTheOldFile) {
    {
        SettingsStore store(dir_);
        store.setIntegerForKey("level", 4);
    }
    // The crash: a half-written temporary file next to the good one.
    testsupport::writeFile(file() + ".tmp", "{\"level\": 99, \"na");

    SettingsStore again(dir_);
    EXPECT_EQ(again.getIntegerForKey("level", 0), 4);
    EXPECT_TRUE(logs_.empty());
    again.setIntegerForKey("coins", 3);
    EXPECT_FALSE(exists(file() + ".tmp"));
    SettingsStore third(dir_);
    EXPECT_EQ(third.getIntegerForKey("level", 0), 4);
    EXPECT_EQ(third.getIntegerForKey("coins", 0), 3);
}

TEST_F(SettingsStoreTest, CorruptFileIsMovedAsideReportedOnceAndReplaced) {
    const char* contents[] = {"{\"level\": 4,", "[1, 2]", "", "\x89PNG\r\n", "{\"a\":1}{"};
    for (const char* bytes : contents) {
        SCOPED_TRACE(::testing::Message() << "contents: " << bytes);
        testsupport::runCommand("rm -f '" + dir_ + "'/*");
        logs_.clear();
        testsupport::writeFile(file(), bytes);

        SettingsStore store(dir_);
        EXPECT_EQ(store.getIntegerForKey("level", 1), 1) << "defaults";
        EXPECT_EQ(store.getIntegerForKey("other", 2), 2);
        ASSERT_EQ(logs_.size(), 1u) << "one line, on the first read only";
        EXPECT_NE(logs_[0].find(file()), std::string::npos) << logs_[0];

        EXPECT_FALSE(exists(file()));
        std::vector<std::string> names = listDir(dir_);
        ASSERT_EQ(names.size(), 1u);
        const std::string prefix = "settings.json.corrupt-";
        ASSERT_EQ(names[0].compare(0, prefix.size(), prefix), 0) << names[0];
        const std::string stamp = names[0].substr(prefix.size());
        EXPECT_FALSE(stamp.empty());
        EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;
        EXPECT_EQ(testsupport::readFile(dir_ + "/" + names[0]), bytes) << "the player's bytes are kept";

        store.setIntegerForKey("level", 5);
        rapidjson::Document doc;
        EXPECT_TRUE(engine::parseJson(testsupport::readFile(file()), doc));
        SettingsStore again(dir_);
        EXPECT_EQ(again.getIntegerForKey("level", 0), 5);
        EXPECT_EQ(logs_.size(), 1u);
    }
}

// Three unreadable files in a row, likely within one second: before, each moved-aside file replaced the
// one before it.
TEST_F(SettingsStoreTest, EachUnreadableFileKeepsItsOwnAsideName) {
    const std::vector<std::string> contents = {"{\"first\":", "{\"second\":", "{\"third\":"};
    for (const std::string& bytes : contents) {
        testsupport::writeFile(file(), bytes);
        SettingsStore store(dir_);
        EXPECT_FALSE(store.hasKey("first"));
    }
    std::vector<std::string> kept;
    for (const std::string& name : listDir(dir_)) kept.push_back(testsupport::readFile(dir_ + "/" + name));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, contents);
    ASSERT_EQ(logs_.size(), 3u);
    EXPECT_NE(logs_[0], logs_[1]);
}

// When the move aside fails, the log said it had moved the file, and the next save wrote over it.
TEST_F(SettingsStoreTest, AFileThatCannotBeMovedAsideIsNeverWrittenOver) {
    SettingsStore::setRenameForTesting([](const char*, const char*) {
        errno = EROFS;
        return -1;
    });
    testsupport::writeFile(file(), "{\"level\": 7, \"coins\"");
    {
        SettingsStore store(dir_);
        EXPECT_EQ(store.getIntegerForKey("level", 1), 1);
        store.setIntegerForKey("level", 2);
        EXPECT_FALSE(store.flush());
    }
    SettingsStore::setRenameForTesting(nullptr);
    EXPECT_EQ(testsupport::readFile(file()), "{\"level\": 7, \"coins\"");
    EXPECT_EQ(listDir(dir_), std::vector<std::string>{"settings.json"});
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_NE(logs_[0].find("cannot be moved aside"), std::string::npos) << logs_[0];
    EXPECT_EQ(logs_[0].find("moved aside to"), std::string::npos) << logs_[0];
}

// None of these is read into memory: a device never ends, a huge file would be held whole.
TEST_F(SettingsStoreTest, ADeviceADirectoryOrAHugeFileIsTreatedAsUnreadable) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* why;
    } cases[] = {
        {"device", [](const std::string& f) { ASSERT_EQ(::symlink("/dev/zero", f.c_str()), 0); },
         "not a regular file"},
        {"directory", [](const std::string& f) { ASSERT_EQ(::mkdir(f.c_str(), 0755), 0); },
         "not a regular file"},
        {"huge",
         [](const std::string& f) {
             testsupport::writeFile(f, "{}");
             std::filesystem::resize_file(f, SettingsStore::kMaxFileBytes + 1);  // sparse
         },
         "larger than 4194304 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::runCommand("rm -rf '" + dir_ + "'/*");
        logs_.clear();
        c.make(file());
        SettingsStore store(dir_);
        EXPECT_EQ(store.getIntegerForKey("level", 3), 3);
        ASSERT_EQ(logs_.size(), 1u);
        EXPECT_NE(logs_[0].find(c.why), std::string::npos) << logs_[0];
        store.setIntegerForKey("level", 4);
        EXPECT_EQ(SettingsStore(dir_).getIntegerForKey("level", 0), 4);
        EXPECT_EQ(listDir(dir_).size(), 2u) << "the new file and the one moved aside";
    }
}

TEST_F(SettingsStoreTest, ALeftoverTemporaryFileIsRemovedAtTheNextStart) {
    testsupport::writeFile(file() + ".tmp", "{\"half");
    SettingsStore store(dir_);
    EXPECT_FALSE(store.hasKey("half"));
    EXPECT_FALSE(exists(file() + ".tmp"));
    EXPECT_TRUE(logs_.empty());
}

TEST_F(SettingsStoreTest, ABatchReachesTheDiskWholeWhenItEnds) {
    SettingsStore store(dir_);
    store.setIntegerForKey("before", 1);
    {
        SettingsStore::Batch batch(&store);
        store.setIntegerForKey("a", 2);
        {
            SettingsStore::Batch inner(&store);
            store.setIntegerForKey("b", 3);
        }
        // Nothing of the batch is on disk until its outermost holder ends.
        SettingsStore meanwhile(dir_);
        EXPECT_EQ(meanwhile.getIntegerForKey("before", 0), 1);
        EXPECT_FALSE(meanwhile.hasKey("a"));
        EXPECT_FALSE(meanwhile.hasKey("b"));
    }
    SettingsStore after(dir_);
    EXPECT_EQ(after.getIntegerForKey("a", 0), 2);
    EXPECT_EQ(after.getIntegerForKey("b", 0), 3);
}

}  // namespace
