#pragma once

#include <sys/types.h>

#include <map>
#include <set>
#include <string>

namespace engine {

// The player's key-value store, persisted as settings.json in the data directory. Every change is written
// to a temporary file of its own in the same folder, flushed and renamed over the old one, so a crash
// leaves the old or the new file, never a torn one, and two processes never share a temporary file. A
// symlinked settings.json is written through: the temporary file goes beside the link's target. Values
// of any JSON type are kept and written back as they were, also keys the game does not read. A file
// that cannot be parsed is moved aside, reported, and the store starts from defaults.
class SettingsStore {
public:
    static SettingsStore* getInstance();
    // The store of a directory; created on first use. Used by tests to simulate restarts.
    explicit SettingsStore(const std::string& directory);

    // Points the shared store at a directory (created if needed); the file is read on first access.
    static void setDirectory(const std::string& directory);
    static std::string defaultDirectory();
    const std::string& directory() const { return dir_; }
    std::string filePath() const;

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key);

    // The JSON type of a stored value. Other: null, an array, an object, or a number that no float holds
    // (kept as written all the same).
    enum class Type { Absent, Bool, Integer, Float, String, Other };
    Type typeOfKey(const std::string& key);
    // True when the key is present with another type than `wanted` (an integer passes for a float); the
    // first time for a key, one log line names the file, the key and `consequence`. A present value of the
    // wrong type is never to be taken as absent: that would overwrite the player's value.
    bool isWrongType(const std::string& key, Type wanted, const char* consequence);
    // A stored number of any size (an integer, a float, or one no float holds); false for other types.
    bool numberForKey(const std::string& key, double& out);
    // Writes now; a no-op when nothing changed. Returns false when the file could not be written, and
    // always while an unreadable file could not be moved aside (it is never written over). The first
    // failure is logged; later ones are not, but each keeps saveFailed().
    bool flush();
    // True once a save of this store has failed: the run must not end as if the progress were kept.
    bool saveFailed() const { return saveFailed_; }

    // One writer per data folder: takes an advisory lock on settings.lock in the folder (made first
    // when missing), held while this store lives. Busy: another process holds it. Failed: the folder is
    // not a folder or cannot be made one; `error` says why.
    enum class Lock { Held, Busy, Failed };
    Lock lockDirectory(std::string& error);

    // Holds back the writes of the changes made while it lives and writes them as one file when it ends,
    // so a record of several keys reaches the disk whole or not at all.
    class Batch {
    public:
        explicit Batch(SettingsStore* store) : store_(store) { ++store_->batchDepth_; }
        ~Batch() {
            if (--store_->batchDepth_ == 0) store_->flush();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SettingsStore* store_;
    };

    // A settings file larger than this is not read: it is reported and treated as unreadable.
    static constexpr long kMaxFileBytes = 4L * 1024 * 1024;
    // A temporary file of a save this old is left over from a process that died before its rename.
    static constexpr int kStaleTemporarySeconds = 10 * 60;
    // The rename used to move an unreadable file aside and to put a save in place, and the write of a
    // save's bytes; tests swap them to make a step fail (a full disk) or to stop the process there.
    using RenameFunction = int (*)(const char* from, const char* to);
    static void setRenameForTesting(RenameFunction rename);
    using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
    static void setWriteForTesting(WriteFunction write);
    // Called after each file the store has put in place (a save, an unreadable file moved aside): a
    // browser page syncs its data folder to IndexedDB there. nullptr: none.
    using SavedObserver = void (*)();
    static void setSavedObserver(SavedObserver observer);

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    ~SettingsStore();
    // Drops the shared store unsaved (a test's folder may be gone), so that the next use starts afresh;
    // the plain rename and write again, and no saved observer.
    static void resetForTesting();

private:
    struct Value {
        Type kind = Type::Other;
        bool b = false;
        int i = 0;
        float f = 0;
        std::string s;
        std::string raw;  // the JSON text as read, written back as it was; empty for a value set here
    };
    void load();
    // Removes temporary files of this store's pattern that are older than kStaleTemporarySeconds.
    void removeStaleTemporaries(const std::string& target) const;
    bool write();
    // Moves an unreadable file to the first free name settings.json.corrupt-<time>[-N].
    void moveAside(const std::string& why);
    void set(const std::string& key, Value v);
    const Value* find(const std::string& key);
    std::string serialize() const;

    std::string dir_;
    std::map<std::string, Value> values_;
    bool loaded_ = false;
    bool dirty_ = false;
    bool keepOffFile_ = false;  // the unreadable file is still in place: no save goes over it
    bool saveFailed_ = false;
    int batchDepth_ = 0;
    int lockFd_ = -1;
    std::set<std::string> reported_;  // keys of the wrong type already logged
};

}  // namespace engine
