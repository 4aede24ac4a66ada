#pragma once

#include <map>
#include <string>

namespace engine {

// The player's key-value store, persisted as settings.json in the data directory. Every change is written
// through a temporary file that is flushed and renamed over the old one, so a crash leaves the old or
// the new file, never a torn one. A file that cannot be parsed is moved aside, reported, and the store
// starts from defaults.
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
    // Writes now; a no-op when nothing changed. Returns false when the file could not be written, and
    // always while an unreadable file could not be moved aside (it is never written over).
    bool flush();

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
    // The rename used to move an unreadable file aside; tests swap it to make the move fail.
    using RenameFunction = int (*)(const char* from, const char* to);
    static void setRenameForTesting(RenameFunction rename);
    // Drops the shared store unsaved (a test's folder may be gone), so that the next use starts afresh;
    // the plain rename again.
    static void resetForTesting();

private:
    struct Value {
        enum Kind { Bool, Int, Float, String } kind;
        bool b = false;
        int i = 0;
        float f = 0;
        std::string s;
    };
    void load();
    // Moves an unreadable file to the first free name settings.json.corrupt-<time>[-N].
    void moveAside(const std::string& why);
    void set(const std::string& key, Value v);
    const Value* find(const std::string& key);
    std::string serialize() const;

    std::string dir_;
    std::map<std::string, Value> values_;
    bool loaded_ = false;
    bool dirty_ = false;
    bool keepOffFile_ = false;
    int batchDepth_ = 0;  // the unreadable file is still in place: no save goes over it
};

}  // namespace engine
