#include "engine/runtime/SettingsStore.h"

#include <fcntl.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
std::unique_ptr<SettingsStore>& shared() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}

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

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

SettingsStore::SettingsStore(const std::string& directory) : dir_(directory) {}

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
    if (shared()) shared()->flush();
    shared() = std::make_unique<SettingsStore>(directory);
}

void SettingsStore::setRenameForTesting(RenameFunction rename) {
    renameFunction() = rename ? rename : &std::rename;
}

std::string SettingsStore::filePath() const {
    return dir_ + "/settings.json";
}

void SettingsStore::moveAside(const std::string& why) {
    const std::string path = filePath();
    const std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    // A second unreadable file in the same second must not replace the first one kept.
    std::string aside = base;
    struct stat st;
    for (int n = 2; ::lstat(aside.c_str(), &st) == 0; ++n) aside = base + "-" + std::to_string(n);
    if (renameFunction()(path.c_str(), aside.c_str()) == 0) {
        log("settings: %s cannot be read (%s); moved aside to %s, starting from defaults", path.c_str(),
            why.c_str(), aside.c_str());
        return;
    }
    keepOffFile_ = true;
    log("settings: %s cannot be read (%s) and cannot be moved aside (%s); it is left in place, starting "
        "from defaults, and nothing is saved this run",
        path.c_str(), why.c_str(), std::strerror(errno));
}

void SettingsStore::load() {
    if (loaded_) return;
    loaded_ = true;
    // A temporary file left by a save that never reached its rename: the file beside it stands.
    ::unlink((filePath() + ".tmp").c_str());
    struct stat st;
    if (::stat(filePath().c_str(), &st) != 0) return;  // no file yet: defaults
    if (!S_ISREG(st.st_mode)) return moveAside("not a regular file");
    if (st.st_size > kMaxFileBytes)
        return moveAside("larger than " + std::to_string(kMaxFileBytes) + " bytes");
    std::string text;
    if (!FileUtils::readWholeFile(filePath(), text)) return moveAside(std::strerror(errno));
    rapidjson::Document doc;
    std::string error;
    bool ok = parseJson(text, doc, &error);
    if (ok && !doc.IsObject()) {
        ok = false;
        error = "the root is not an object";
    }
    if (!ok) return moveAside(error);
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        Value v{};
        const auto& j = it->value;
        if (j.IsBool()) {
            v.kind = Value::Bool, v.b = j.GetBool();
        } else if (j.IsInt()) {
            v.kind = Value::Int, v.i = j.GetInt();
        } else if (j.IsNumber()) {
            v.kind = Value::Float, v.f = static_cast<float>(j.GetDouble());
        } else if (j.IsString()) {
            v.kind = Value::String, v.s.assign(j.GetString(), j.GetStringLength());
        } else {
            continue;
        }
        values_[std::string(it->name.GetString(), it->name.GetStringLength())] = std::move(v);
    }
}

const SettingsStore::Value* SettingsStore::find(const std::string& key) {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool SettingsStore::hasKey(const std::string& key) {
    return find(key) != nullptr;
}

bool SettingsStore::getBoolForKey(const std::string& key, bool def) {
    const Value* v = find(key);
    return v && v->kind == Value::Bool ? v->b : def;
}

int SettingsStore::getIntegerForKey(const std::string& key, int def) {
    const Value* v = find(key);
    return v && v->kind == Value::Int ? v->i : def;
}

float SettingsStore::getFloatForKey(const std::string& key, float def) {
    const Value* v = find(key);
    if (!v) return def;
    if (v->kind == Value::Float) return v->f;
    if (v->kind == Value::Int) return static_cast<float>(v->i);
    return def;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& def) {
    const Value* v = find(key);
    return v && v->kind == Value::String ? v->s : def;
}

void SettingsStore::set(const std::string& key, Value v) {
    load();
    values_[key] = std::move(v);
    dirty_ = true;
    if (batchDepth_ == 0) flush();
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    Value v{};
    v.kind = Value::Bool, v.b = value;
    set(key, std::move(v));
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    Value v{};
    v.kind = Value::Int, v.i = value;
    set(key, std::move(v));
}

void SettingsStore::setFloatForKey(const std::string& key, float value) {
    Value v{};
    v.kind = Value::Float, v.f = value;
    set(key, std::move(v));
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    Value v{};
    v.kind = Value::String, v.s = value;
    set(key, std::move(v));
}

std::string SettingsStore::serialize() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    for (const auto& [key, v] : values_) {
        // JSON has no NaN or infinity: writing one would leave a file that cannot be read back.
        if (v.kind == Value::Float && !std::isfinite(v.f)) continue;
        w.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
        switch (v.kind) {
            case Value::Bool:
                w.Bool(v.b);
                break;
            case Value::Int:
                w.Int(v.i);
                break;
            case Value::Float:
                w.Double(static_cast<double>(v.f));
                break;
            case Value::String:
                w.String(v.s.c_str(), static_cast<rapidjson::SizeType>(v.s.size()));
                break;
        }
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool SettingsStore::flush() {
    if (!dirty_) return true;
    if (keepOffFile_) return false;  // said once, when the file could not be moved aside
    makeDirectories(dir_);
    const std::string path = filePath();
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        log("settings: cannot write %s (%s)", tmp.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, serialize()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        log("settings: cannot write %s (%s)", path.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    dirty_ = false;
    return true;
}

}  // namespace engine
