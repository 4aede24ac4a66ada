/*
 * Keeps the game's settings as typed values in memory and saves them as one JSON file. The file is
 * read at the first access to a value, and a change marks the store dirty and saves at once unless
 * a batch is open. A save writes a temporary file and renames it over the old one, so a reader
 * sees the old settings or the new ones, never half of them. A file that cannot be read is moved
 * aside rather than overwritten, and if that fails too, nothing is saved.
 */
#include "engine/runtime/SettingsStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/services/JsonUtil.h"

namespace engine {

namespace {
// A pointer that can be replaced, because setDirectory swaps the whole store. A pointer from
// getInstance is therefore not to be kept across that call.
std::unique_ptr<SettingsStore>& shared() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}

// Makes each folder on the way down: "/a/b" gives mkdir of "/a/" and then "/a/b". Results are
// ignored, since most folders exist already; a real failure shows when the caller uses the folder.
void makeDirectories(const std::string& dir) {
    std::string partial;
    for (size_t i = 0; i < dir.size(); ++i) {
        partial += dir[i];
        if ((dir[i] == '/' && i > 0) || i + 1 == dir.size()) ::mkdir(partial.c_str(), 0755);
    }
}

SettingsStore::RenameFunction& renameFunction() {
    static SettingsStore::RenameFunction f = &std::rename;
    return f;
}

SettingsStore::WriteFunction& writeFunction() {
    static SettingsStore::WriteFunction f = &::write;
    return f;
}

SettingsStore::SavedObserver savedObserver = nullptr;

void noteSaved() {
    if (savedObserver) savedObserver();
}

// write may take only part of the data: if 60 of 100 bytes go out, the next call starts at byte
// 60. An interrupted call is repeated. On false, errno still holds the reason for the caller.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = writeFunction()(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// "a/b.json" gives "a", "/b.json" gives "/" and a bare "b.json" gives ".", so the result can be
// opened as a folder in each case.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a save replaces: settings.json itself, or the file its symlink (of any depth) points to, so
// that the link stays a link.
std::string saveTarget(const std::string& path) {
    std::string target = path;
    struct stat st;
    // The limit of 40 ends a ring of links. A link to a file that does not exist yet also ends the
    // walk, with the path of that file, which the save then creates.
    for (int hops = 0; hops < 40 && ::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hops) {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), buf, sizeof buf - 1);
        if (n <= 0) break;
        const std::string link(buf, static_cast<size_t>(n));
        // A relative link counts from the folder it lies in, not from the working directory:
        // "/d/settings.json" pointing to "../s.json" gives "/d/../s.json".
        target = link[0] == '/' ? link : folderOf(target) + "/" + link;
    }
    return target;
}

const char* typeName(SettingsStore::Type t) {
    switch (t) {
        case SettingsStore::Type::Bool:
            return "a boolean";
        case SettingsStore::Type::Integer:
            return "an integer";
        case SettingsStore::Type::Float:
            return "a number";
        case SettingsStore::Type::String:
            return "a string";
        case SettingsStore::Type::Absent:
        case SettingsStore::Type::Other:
            break;
    }
    return "another value";
}
}  // namespace

// Touches no file; load() does that when a value is first read or set.
SettingsStore::SettingsStore(const std::string& directory) : dir_(directory) {}

SettingsStore::~SettingsStore() {
    // Closing the descriptor also gives up the lock on the folder. Unsaved changes are not written
    // here, so whoever drops a store flushes it first.
    if (lockFd_ >= 0) ::close(lockFd_);
}

// An empty variable counts as one that is not set.
std::string SettingsStore::defaultDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/vantrel";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/vantrel";
    return "./vantrel-data";
}

SettingsStore* SettingsStore::getInstance() {
    if (!shared()) shared() = std::make_unique<SettingsStore>(defaultDirectory());
    return shared().get();
}

void SettingsStore::setDirectory(const std::string& directory) {
    // The old store is saved before it is replaced. Its lock goes with it, so the new folder has
    // to be locked anew.
    if (shared()) shared()->flush();
    shared() = std::make_unique<SettingsStore>(directory);
}

void SettingsStore::setRenameForTesting(RenameFunction rename) {
    renameFunction() = rename ? rename : &std::rename;
}

void SettingsStore::setWriteForTesting(WriteFunction write) {
    writeFunction() = write ? write : &::write;
}

void SettingsStore::setSavedObserver(SavedObserver observer) {
    savedObserver = observer;
}

void SettingsStore::resetForTesting() {
    shared().reset();
    setSavedObserver(nullptr);
    setRenameForTesting(nullptr);
    setWriteForTesting(nullptr);
}

std::string SettingsStore::filePath() const {
    return dir_ + "/settings.json";
}

// Called by load() before any value has been taken in, so the store goes on empty and the getters
// return their defaults.
void SettingsStore::moveAside(const std::string& why) {
    const std::string path = filePath();
    const std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    // A second unreadable file in the same second must not replace the first one kept.
    std::string aside = base;
    struct stat st;
    // Tries the plain name first, then "-2", "-3" and so on until one is free. lstat is used so
    // that a dangling link counts as taken too.
    for (int n = 2; ::lstat(aside.c_str(), &st) == 0; ++n) aside = base + "-" + std::to_string(n);
    if (renameFunction()(path.c_str(), aside.c_str()) == 0) {
        log("settings: %s cannot be read (%s); moved aside to %s, starting from defaults", path.c_str(),
            why.c_str(), aside.c_str());
        noteSaved();
        return;
    }
    // From here on flush() refuses to write, as a save would replace the very file that could not
    // be kept.
    keepOffFile_ = true;
    log("settings: %s cannot be read (%s) and cannot be moved aside (%s); it is left in place, starting "
        "from defaults, and nothing is saved this run",
        path.c_str(), why.c_str(), std::strerror(errno));
}

void SettingsStore::removeStaleTemporaries(const std::string& target) const {
    const std::string folder = folderOf(target);
    // Matches the names that write() gives its temporaries. For a path without a slash, rfind
    // gives npos and adding 1 wraps to 0, so the whole string is the name.
    const std::string prefix = target.substr(target.rfind('/') + 1) + ".tmp";
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    const time_t now = std::time(nullptr);
    // Another process's save in progress is young: only an old one is a leftover.
    while (dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
        const std::string path = folder + "/" + e->d_name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime >= kStaleTemporarySeconds)
            ::unlink(path.c_str());
    }
    ::closedir(d);
}

void SettingsStore::load() {
    if (loaded_) return;
    // Set before anything can fail, so a bad file is dealt with once and not again at the next
    // access.
    loaded_ = true;
    // Temporaries lie beside the file a link points to, not beside the link, so that is the folder
    // to search.
    removeStaleTemporaries(saveTarget(filePath()));
    struct stat st;
    if (::stat(filePath().c_str(), &st) != 0) return;  // no file yet: defaults
    if (!S_ISREG(st.st_mode)) return moveAside("not a regular file");
    if (st.st_size > kMaxFileBytes)
        return moveAside("larger than " + std::to_string(kMaxFileBytes) + " bytes");
    std::string text;
    if (!FileUtils::readWholeFile(filePath(), text)) return moveAside(std::strerror(errno));
    std::vector<JsonRawMember> members;
    std::string error;
    // Members are taken over only after the whole text has parsed; a file broken halfway leaves no
    // values behind.
    if (!parseJsonMembers(text, members, &error)) return moveAside(error);
    for (JsonRawMember& m : members) {
        Value v{};
        switch (m.type) {
            case rapidjson::kFalseType:
            case rapidjson::kTrueType:
                v.kind = Type::Bool, v.b = m.type == rapidjson::kTrueType;
                break;
            case rapidjson::kStringType:
                v.kind = Type::String, v.s = std::move(m.text);
                break;
            case rapidjson::kNumberType: {
                // Kept as written, whatever the game makes of it: "1.10" stays "1.10".
                v.raw = std::move(m.text);
                // strtoll sets errno on overflow but does not clear it on success, so an old error
                // would make a good integer look bad.
                errno = 0;
                char* end = nullptr;
                const long long whole = std::strtoll(v.raw.c_str(), &end, 10);
                const double d = std::strtod(v.raw.c_str(), nullptr);
                // An integer must use up the whole text and fit an int. "12" is an Integer; "1.5"
                // stops at the point and "3000000000" is beyond INT_MAX, so both become Float;
                // "1e400" is infinite as a double and is neither.
                if (*end == '\0' && errno == 0 && whole >= INT_MIN && whole <= INT_MAX) {
                    v.kind = Type::Integer, v.i = static_cast<int>(whole);
                } else if (std::isfinite(d) && std::fabs(d) <= FLT_MAX) {
                    v.kind = Type::Float, v.f = static_cast<float>(d);
                }
                break;
            }
            default:
                // Null, arrays and objects are kept as text, so that a save writes them back
                // although no getter returns them.
                v.raw = std::move(m.text);
                break;
        }
        values_[m.name] = std::move(v);
    }
}

// The readers come through here, which is what makes the file load on first use. nullptr means
// that the key is absent.
const SettingsStore::Value* SettingsStore::find(const std::string& key) {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool SettingsStore::hasKey(const std::string& key) {
    return find(key) != nullptr;
}

SettingsStore::Type SettingsStore::typeOfKey(const std::string& key) {
    const Value* v = find(key);
    return v ? v->kind : Type::Absent;
}

// An integer passes where a float is wanted, as getFloatForKey converts it. The key is reported
// once, until set() gives it a new value.
bool SettingsStore::isWrongType(const std::string& key, Type wanted, const char* consequence) {
    const Type t = typeOfKey(key);
    if (t == Type::Absent || t == wanted || (wanted == Type::Float && t == Type::Integer)) return false;
    if (reported_.insert(key).second)
        log("settings: \"%s\" in %s is %s, not %s; %s", key.c_str(), filePath().c_str(), typeName(t),
            typeName(wanted), consequence);
    return true;
}

bool SettingsStore::numberForKey(const std::string& key, double& out) {
    const Value* v = find(key);
    if (!v) return false;
    if (v->kind == Type::Integer) return out = v->i, true;
    // The text from the file is more exact than the stored float, so it is preferred. A value set
    // in this run has no text and comes from the float.
    if (v->kind == Type::Float)
        return out = v->raw.empty() ? v->f : std::strtod(v->raw.c_str(), nullptr), true;
    // A number beyond a float: its text still says how large it is.
    if (v->kind != Type::Other || v->raw.empty() ||
        (v->raw[0] != '-' && (v->raw[0] < '0' || v->raw[0] > '9')))
        return false;
    // Only text that starts with a digit or a minus gets here, which keeps out null, arrays and
    // objects. "1e39" is too large for a float but is returned as a double.
    out = std::strtod(v->raw.c_str(), nullptr);
    return true;
}

// No conversion between types: a stored 1 is not true, and the default is returned.
bool SettingsStore::getBoolForKey(const std::string& key, bool def) {
    const Value* v = find(key);
    return v && v->kind == Type::Bool ? v->b : def;
}

int SettingsStore::getIntegerForKey(const std::string& key, int def) {
    const Value* v = find(key);
    // Needs a number written as an integer: "2.0" in the file is a Float, and the default is
    // returned.
    return v && v->kind == Type::Integer ? v->i : def;
}

float SettingsStore::getFloatForKey(const std::string& key, float def) {
    const Value* v = find(key);
    if (!v) return def;
    if (v->kind == Type::Float) return v->f;
    if (v->kind == Type::Integer) return static_cast<float>(v->i);
    return def;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& def) {
    const Value* v = find(key);
    return v && v->kind == Type::String ? v->s : def;
}

void SettingsStore::set(const std::string& key, Value v) {
    load();
    // The new value has no raw text, so the old spelling of a number from the file goes away with
    // the old value.
    values_[key] = std::move(v);
    reported_.erase(key);  // a sound value again: a later fault is news
    dirty_ = true;
    // Within a batch the change stays in memory, marked dirty. A failed save leaves it dirty too,
    // so the next change tries again with all of them.
    if (batchDepth_ == 0) flush();
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    Value v{};
    v.kind = Type::Bool, v.b = value;
    set(key, std::move(v));
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    Value v{};
    v.kind = Type::Integer, v.i = value;
    set(key, std::move(v));
}

void SettingsStore::setFloatForKey(const std::string& key, float value) {
    Value v{};
    v.kind = Type::Float, v.f = value;
    set(key, std::move(v));
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    Value v{};
    v.kind = Type::String, v.s = value;
    set(key, std::move(v));
}

std::string SettingsStore::serialize() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    for (const auto& [key, v] : values_) {
        // JSON has no NaN or infinity: writing one would leave a file that cannot be read back.
        if (v.kind == Type::Float && v.raw.empty() && !std::isfinite(v.f)) continue;
        w.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
        if (!v.raw.empty()) {
            // Text from the file goes out as it came in, without quotes or escapes, so "1.10" is
            // not turned into 1.1.
            w.RawValue(v.raw.c_str(), v.raw.size(), rapidjson::kNumberType);
            continue;
        }
        switch (v.kind) {
            case Type::Bool:
                w.Bool(v.b);
                break;
            case Type::Integer:
                w.Int(v.i);
                break;
            case Type::Float:
                // The float is widened, so 0.1f is written as 0.10000000149011612, which reads
                // back as the same float.
                w.Double(static_cast<double>(v.f));
                break;
            case Type::String:
                w.String(v.s.c_str(), static_cast<rapidjson::SizeType>(v.s.size()));
                break;
            case Type::Absent:
            case Type::Other:
                w.Null();
                break;
        }
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// The order matters: write the temporary, fsync it, close it, then rename. Renaming before the
// data is on disk could leave an empty file after a power cut. Until the rename, any failure
// leaves the old file as it was.
bool SettingsStore::write() {
    makeDirectories(dir_);
    const std::string target = saveTarget(filePath());
    const std::string folder = folderOf(target);
    // A name of its own per save: another process's save in progress is never opened or removed.
    static unsigned counter = 0;
    // In the same folder as the target, because rename cannot cross file systems. The process id
    // and the counter make the name differ between processes and between saves.
    const std::string tmp =
        target + ".tmp-" + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(++counter);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (!saveFailed_)
            log("settings: cannot save %s: cannot create %s (%s)", filePath().c_str(), tmp.c_str(),
                std::strerror(errno));
        return false;
    }
    // The player's own permissions on the file stay.
    struct stat st;
    // Set on the temporary before the rename, since the new file brings its own mode along. On a
    // first save there is nothing to copy and the mode from open stands.
    if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    int err = 0;
    bool ok = writeAll(fd, serialize()) && ::fsync(fd) == 0;
    // Taken at once, because the close that follows may change errno. A later failure is recorded
    // only if none came before it, so the log names the first cause.
    if (!ok) err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && renameFunction()(tmp.c_str(), target.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        if (!saveFailed_) log("settings: cannot save %s (%s)", filePath().c_str(), std::strerror(err));
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a folder that cannot be opened does not make the save
    // fail.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    noteSaved();
    return true;
}

// True means that nothing is left to save. After a failure dirty_ stays set, so a later flush
// tries again, while saveFailed_ keeps write() from logging the same trouble each time.
bool SettingsStore::flush() {
    if (!dirty_) return true;
    if (keepOffFile_) {
        saveFailed_ = true;  // said once, when the file could not be moved aside
        return false;
    }
    if (!write()) {
        saveFailed_ = true;
        return false;
    }
    dirty_ = false;
    return true;
}

// Guards the folder against a second running instance; the lock lasts as long as this store. Busy
// and Failed fill in error, and Held leaves it alone.
SettingsStore::Lock SettingsStore::lockDirectory(std::string& error) {
    if (lockFd_ >= 0) return Lock::Held;
    makeDirectories(dir_);
    struct stat st;
    if (::stat(dir_.c_str(), &st) != 0) {
        error = std::string("cannot make it a folder (") + std::strerror(errno) + ")";
        return Lock::Failed;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "it is not a folder";
        return Lock::Failed;
    }
    // A file of its own carries the lock: settings.json is replaced at each save, and a lock on it
    // would stay with the old file.
    const std::string path = dir_ + "/settings.lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open " + path + " (" + std::strerror(errno) + ")";
        return Lock::Failed;
    }
    // LOCK_NB makes the call return at once instead of waiting for the other instance to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            ::close(fd);
            error = "another instance of the game is running with it";
            return Lock::Busy;
        }
        // A file system without locks: the run goes on, unguarded, and says so.
        log("settings: cannot lock %s (%s); a second instance on this folder would not be stopped",
            path.c_str(), std::strerror(err));
    }
    // Kept also when the file system has no locks, so a second call returns Held at the top and
    // does not log again.
    lockFd_ = fd;
    return Lock::Held;
}

}  // namespace engine
