#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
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

class SettingsStoreTest : public testsupport::Test {
protected:
    void SetUp() override {
        tmp_ = std::make_unique<testsupport::TempDir>("settings");
        dir_ = tmp_->path();
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { logs_.push_back(line); });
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
    EXPECT_EQ(listDir(dir_), std::vector<std::string>{"settings.json"}) << "no temporary file left";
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

// A save killed for real at each step: the previous file stays whole and readable. Each case runs in a
// child process whose save stops where the seam kills it.
TEST_F(SettingsStoreTest, ASaveKilledAtAnyStepLeavesThePreviousFileWhole) {
    SKIP_WITHOUT_PROGRAMS();
    {
        SettingsStore store(dir_);
        store.setIntegerForKey("level", 4);
        store.setStringForKey("name", std::string(4096, 'x'));  // long enough to be cut in the middle
    }
    const std::string before = testsupport::readFile(file());
    const struct {
        const char* when;
        SettingsStore::WriteFunction write;
        SettingsStore::RenameFunction rename;
    } cases[] = {
        {"in the middle of the write",
         [](int fd, const void* data, size_t size) -> ssize_t {
             if (::write(fd, data, size / 2) > 0) ::raise(SIGKILL);
             return -1;
         },
         nullptr},
        {"after the write, before the rename", nullptr,
         [](const char*, const char*) {
             ::raise(SIGKILL);
             return -1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsStore::setWriteForTesting(c.write);
            SettingsStore::setRenameForTesting(c.rename);
            SettingsStore store(dir_);
            store.setIntegerForKey("level", 99);
            ::_exit(3);  // not reached: the seam kills the save
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        EXPECT_EQ(testsupport::readFile(file()), before);
        SettingsStore again(dir_);
        EXPECT_EQ(again.getIntegerForKey("level", 0), 4);
        EXPECT_EQ(again.getStringForKey("name").size(), 4096u);
        EXPECT_TRUE(logs_.empty());
        // The dead save's temporary file is young: left alone until it is stale.
        EXPECT_EQ(listDir(dir_).size(), 2u);
        for (const std::string& name : listDir(dir_))
            if (name.rfind("settings.json.tmp", 0) == 0) std::filesystem::remove(dir_ + "/" + name);
    }
}

TEST_F(SettingsStoreTest, CorruptFileIsMovedAsideReportedOnceAndReplaced) {
    const char* contents[] = {"{\"level\": 4,", "[1, 2]", "", "\x89PNG\r\n", "{\"a\":1}{"};
    for (const char* bytes : contents) {
        SCOPED_TRACE(::testing::Message() << "contents: " << bytes);
        testsupport::emptyDir(dir_);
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
        EXPECT_TRUE(store.saveFailed()) << "the run's progress is not kept";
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
        testsupport::emptyDir(dir_);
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

// A start removes only temporary files of its own pattern that are old: a young one may be another
// process's save in progress (a fixed name shared by two processes lost one's save to the other's start).
TEST_F(SettingsStoreTest, AStartRemovesOnlyStaleTemporaryFilesOfItsOwnPattern) {
    const long stale = SettingsStore::kStaleTemporarySeconds + 60;
    const struct {
        const char* name;
        long age;
        bool removed;
    } cases[] = {
        {"settings.json.tmp", stale, true},                  // left by an earlier version
        {"settings.json.tmp-4242-7", stale, true},           // a save that died before its rename
        {"settings.json.tmp", 5, false},                     // an earlier version's save in progress
        {"settings.json.tmp-4242-8", 5, false},              // another process's save in progress
        {"settings.json.corrupt-1700000000", stale, false},  // the player's bytes, kept aside
        {"notes.tmp", stale, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " aged " << c.age);
        testsupport::emptyDir(dir_);
        testsupport::writeFile(file(), "{\"level\": 3}");
        const std::string path = dir_ + "/" + c.name;
        testsupport::writeFile(path, "{\"half");
        const time_t when = std::time(nullptr) - c.age;
        const struct timeval times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimes(path.c_str(), times), 0);
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        if (st.st_mtime != when) GTEST_SKIP() << "this file system cannot date a file back (wasm under node)";

        SettingsStore store(dir_);
        store.setIntegerForKey("level", 5);
        EXPECT_EQ(exists(path), !c.removed);
        if (!c.removed) {
            EXPECT_EQ(testsupport::readFile(path), "{\"half") << "not opened by this save";
        }
        EXPECT_EQ(SettingsStore(dir_).getIntegerForKey("level", 0), 5);
    }
    EXPECT_TRUE(logs_.empty());
}

// One line and a failed status for a save that cannot be written, once per store; the file on disk stays
// as it was and no temporary file is left.
TEST_F(SettingsStoreTest, AFailedSaveIsReportedOnceAndLeavesTheOldFile) {
    {
        SettingsStore store(dir_);
        store.setIntegerForKey("level", 4);
    }
    const std::string before = testsupport::readFile(file());
    SettingsStore::setWriteForTesting([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    SettingsStore store(dir_);
    EXPECT_FALSE(store.saveFailed());
    store.setIntegerForKey("level", 5);
    store.setIntegerForKey("coins", 1);
    EXPECT_FALSE(store.flush());
    SettingsStore::setWriteForTesting(nullptr);
    EXPECT_TRUE(store.saveFailed());
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_NE(logs_[0].find(file()), std::string::npos) << logs_[0];
    EXPECT_NE(logs_[0].find(std::strerror(ENOSPC)), std::string::npos) << logs_[0];
    EXPECT_EQ(testsupport::readFile(file()), before);
    EXPECT_EQ(listDir(dir_), std::vector<std::string>{"settings.json"});
    // The disk has room again: the next save writes everything, and the failure stays on record.
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(store.saveFailed());
    EXPECT_EQ(SettingsStore(dir_).getIntegerForKey("coins", 0), 1);
}

// A symlinked settings.json stays a link: the save replaces the file it points to, its temporary file
// made beside that file.
TEST_F(SettingsStoreTest, ASymlinkedFileIsWrittenThrough) {
    ASSERT_EQ(::mkdir((dir_ + "/synced").c_str(), 0755), 0);
    testsupport::writeFile(dir_ + "/synced/save.json", "{\"level\": 2}");
    ASSERT_EQ(::symlink("synced/save.json", file().c_str()), 0);
    SettingsStore store(dir_);
    EXPECT_EQ(store.getIntegerForKey("level", 0), 2);
    store.setIntegerForKey("level", 3);
    struct stat st;
    ASSERT_EQ(::lstat(file().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(SettingsStore(dir_).getIntegerForKey("level", 0), 3);
    EXPECT_EQ(listDir(dir_ + "/synced"), std::vector<std::string>{"save.json"});
    EXPECT_TRUE(logs_.empty());
}

// Values the store does not read as any of its types, and keys the game does not know, go back to disk
// as they were written; a number no float or double holds spoils its own key only (before, one sent the
// whole file aside).
TEST_F(SettingsStoreTest, ValuesOfAnyTypeAreKeptAsWritten) {
    const std::string huge(70, '9');
    testsupport::writeFile(
        file(),
        // A text with digits and an escaped quote before the numbers the parser refuses: each refused
        // number must still go back to its own place.
        "{\"name\": \"lvl 12 \\\" 3e5\", \"none\": null, \"list\": [1, 2.50, {\"a\": [true]}], \"map\": "
        "{\"k\": \"v\"},"
        " \"far\": 1e300, \"huge\": " +
            huge + ", \"tiny\": [0.0000000001e-2147483639], \"beyond\": [1e400, -1E+999], \"wide\": " +
            std::string(400, '7') +
            ","
            " \"exact\": 1.10, \"level\": 3}");
    SettingsStore store(dir_);
    const struct {
        const char* key;
        SettingsStore::Type type;
    } types[] = {
        {"none", SettingsStore::Type::Other},     {"list", SettingsStore::Type::Other},
        {"map", SettingsStore::Type::Other},      {"far", SettingsStore::Type::Other},
        {"huge", SettingsStore::Type::Other},     {"tiny", SettingsStore::Type::Other},
        {"beyond", SettingsStore::Type::Other},   {"wide", SettingsStore::Type::Other},
        {"exact", SettingsStore::Type::Float},    {"level", SettingsStore::Type::Integer},
        {"missing", SettingsStore::Type::Absent},
    };
    for (const auto& t : types) EXPECT_EQ(store.typeOfKey(t.key), t.type) << t.key;
    EXPECT_TRUE(store.hasKey("none"));
    EXPECT_EQ(store.getIntegerForKey("level", 0), 3) << "the rest of the file stands";
    double far = 0;
    EXPECT_TRUE(store.numberForKey("far", far));
    EXPECT_EQ(far, 1e300);
    EXPECT_FALSE(store.numberForKey("list", far));
    EXPECT_TRUE(logs_.empty());

    store.setIntegerForKey("level", 4);
    const std::string saved = testsupport::readFile(file());
    SettingsStore again(dir_);
    for (const auto& t : types) EXPECT_EQ(again.typeOfKey(t.key), t.type) << t.key << " read back";
    EXPECT_TRUE(logs_.empty()) << "the saved file reads back whole";
    for (const char* kept :
         {"\"none\":null", "\"list\":[1,2.50,{\"a\":[true]}]", "\"map\":{\"k\":\"v\"}", "\"far\":1e300",
          "\"tiny\":[0.0000000001e-2147483639]", "\"beyond\":[1e400,-1E+999]", "\"exact\":1.10",
          "\"level\":4", "\"name\":\"lvl 12 \\\" 3e5\""})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept << " in " << saved;
    EXPECT_NE(saved.find("\"huge\":" + huge), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"wide\":" + std::string(400, '7')), std::string::npos) << saved;
}

TEST_F(SettingsStoreTest, AValueOfTheWrongTypeIsReportedOnceUntilItIsSet) {
    testsupport::writeFile(file(), "{\"flag\": [], \"count\": 2, \"ratio\": 1.5}");
    SettingsStore store(dir_);
    EXPECT_TRUE(store.isWrongType("flag", SettingsStore::Type::Bool, "read as off"));
    EXPECT_TRUE(store.isWrongType("flag", SettingsStore::Type::Bool, "read as off"));
    EXPECT_FALSE(store.isWrongType("count", SettingsStore::Type::Float, "-")) << "an integer is a number";
    EXPECT_TRUE(store.isWrongType("ratio", SettingsStore::Type::Integer, "read as 0"));
    EXPECT_FALSE(store.isWrongType("missing", SettingsStore::Type::Bool, "-")) << "absent is not wrong";
    ASSERT_EQ(logs_.size(), 2u);
    EXPECT_NE(logs_[0].find("\"flag\" in " + file()), std::string::npos) << logs_[0];
    EXPECT_NE(logs_[0].find("read as off"), std::string::npos) << logs_[0];
    store.setBoolForKey("flag", true);
    EXPECT_FALSE(store.isWrongType("flag", SettingsStore::Type::Bool, "-"));
    store.setStringForKey("flag", "on");
    EXPECT_TRUE(store.isWrongType("flag", SettingsStore::Type::Bool, "read as off"));
    EXPECT_EQ(logs_.size(), 3u) << "a new fault after a sound value is news";
}

// One writer per data folder. Locks of two open files conflict inside one process too, so two stores
// stand for two instances.
TEST_F(SettingsStoreTest, OneStoreAtATimeHoldsTheFoldersLock) {
    if (!testsupport::canStartPrograms())
        GTEST_SKIP() << "one process, and no file locks, under wasm in node";
    std::string error;
    auto first = std::make_unique<SettingsStore>(dir_ + "/new/sub");
    EXPECT_EQ(first->lockDirectory(error), SettingsStore::Lock::Held) << error;
    SettingsStore second(dir_ + "/new/sub");
    EXPECT_EQ(second.lockDirectory(error), SettingsStore::Lock::Busy);
    EXPECT_NE(error.find("another instance"), std::string::npos) << error;
    first.reset();
    EXPECT_EQ(second.lockDirectory(error), SettingsStore::Lock::Held) << "freed when its holder ends";

    testsupport::writeFile(dir_ + "/plain", "x");
    for (const std::string& notAFolder : {dir_ + "/plain", dir_ + "/plain/sub"}) {
        SCOPED_TRACE(notAFolder);
        error.clear();
        EXPECT_EQ(SettingsStore(notAFolder).lockDirectory(error), SettingsStore::Lock::Failed);
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(testsupport::readFile(dir_ + "/plain"), "x");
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

namespace {
// What the saved observer found on disk each time it was called.
std::string observedDir;
std::vector<std::string> observedFiles;
void noteFiles() {
    std::string seen;
    for (const std::string& name : listDir(observedDir))
        seen += name +
                (name == "settings.json" ? "=" + testsupport::readFile(observedDir + "/" + name) : "") + ";";
    observedFiles.push_back(seen);
}
}  // namespace

// A browser page syncs its folder to IndexedDB from the observer: it must come after every file the store
// put in place, with the file already there, and not after a save that failed.
TEST_F(SettingsStoreTest, TheSavedObserverComesAfterEachFileIsInPlace) {
    observedDir = dir_;
    observedFiles.clear();
    SettingsStore::setSavedObserver(noteFiles);
    testsupport::writeFile(file(), "{\"level\":");
    {
        SettingsStore store(dir_);
        EXPECT_EQ(store.getIntegerForKey("level", 1), 1);
        ASSERT_EQ(observedFiles.size(), 1u) << "the unreadable file moved aside";
        EXPECT_EQ(observedFiles[0].find("settings.json="), std::string::npos) << observedFiles[0];
        store.setIntegerForKey("level", 2);
        ASSERT_EQ(observedFiles.size(), 2u);
        EXPECT_NE(observedFiles[1].find("settings.json={\"level\":2}"), std::string::npos)
            << observedFiles[1];
        SettingsStore::setWriteForTesting([](int, const void*, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        });
        store.setIntegerForKey("level", 3);
        SettingsStore::setWriteForTesting(nullptr);
        EXPECT_EQ(observedFiles.size(), 2u) << "nothing new in place";
    }
    SettingsStore::setSavedObserver(nullptr);
}
