/*
 * Finds files by name under an asset root and its search paths, and reads them whole with a size
 * cap for their kind. The get functions resolve a name with fullPathForFilename and pass the path
 * to readWholeFile, which takes a path as it is. Both steps use the disk unless a backend replaces
 * them. Found paths can be remembered, and whatever changes the root, the search paths or the
 * backend must clear them, or old paths would keep being returned.
 */
#include "engine/services/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"

namespace engine {

FileUtils* FileUtils::getInstance() {
    static FileUtils* utils = new FileUtils();  // never destroyed: safe to use during exit
    return utils;
}

void FileUtils::resetForTesting() {
    root_ = ".";
    searchPaths_.clear();
    remember_ = false;
    found_.clear();
    setBackend(Backend());
}

void FileUtils::rememberFoundFiles(bool on) {
    remember_ = on;
    // Cleared when switching on as well as off, so nothing found earlier comes back.
    found_.clear();
}

static std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// An empty root means the current folder. Trailing slashes are cut, "assets//" to "assets", but a
// lone "/" stays.
void FileUtils::setAssetRoot(const std::string& dir) {
    root_ = dir.empty() ? "." : dir;
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    found_.clear();
}

// Search order is the order of adding, and adding a path again does not move it.
void FileUtils::addSearchPath(const std::string& path) {
    // A relative path stays relative, so that it follows a later change of the root: a path made from an
    // old root would find that root's files first.
    for (const auto& p : searchPaths_)
        if (p == path) return;
    searchPaths_.push_back(path);
    found_.clear();
}

namespace {
FileUtils::Backend& backend() {
    static FileUtils::Backend b;
    return b;
}
}  // namespace

void FileUtils::setBackend(Backend b) {
    // A backend counts only with both functions set. With one alone, files would be found in one
    // place and read from another.
    if (!b.isRegularFile || !b.readWholeFile) b = Backend{};
    backend() = std::move(b);
    getInstance()->found_.clear();  // found through the old backend
}

bool FileUtils::isRegularFile(const std::string& path) {
    if (backend().isRegularFile) return backend().isRegularFile(path);
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts and a folder does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Tries the search paths in order, then the root itself. With root "assets" and path "hd", "a.png"
// is looked for as assets/hd/a.png, then assets/a.png. An absolute name is only checked. Empty
// means not found.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (name[0] == '/') return isRegularFile(name) ? name : "";
    if (remember_) {
        auto it = found_.find(name);
        if (it != found_.end()) return it->second;
    }
    std::string full;
    for (const auto& dir : searchPaths_) {
        std::string p = joinPath(dir[0] == '/' ? dir : joinPath(root_, dir), name);
        if (isRegularFile(p)) {
            full = std::move(p);
            break;
        }
    }
    if (full.empty()) {
        std::string p = joinPath(root_, name);
        if (isRegularFile(p)) full = std::move(p);
    }
    // Only hits are remembered, so a file that appears later can still be found.
    if (remember_ && !full.empty()) found_.emplace(name, full);
    return full;
}

// Takes the exact name first, then the same stem as .ogg and .wav: "sfx/hit.mp3" falls back to
// sfx/hit.ogg, then sfx/hit.wav. A dot before the last slash belongs to a folder and is not cut.
std::string FileUtils::fullPathForSound(const std::string& name) const {
    std::string full = fullPathForFilename(name);
    if (!full.empty() || name.empty()) return full;
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                           ? name
                           : name.substr(0, dot);
    for (const char* ext : {".ogg", ".wav"}) {
        full = fullPathForFilename(stem + ext);
        if (!full.empty()) return full;
    }
    return "";
}

namespace {

constexpr size_t kKiB = 1024, kMiB = 1024 * 1024;

struct KindInfo {
    FileKind kind;
    size_t cap;
    const char* name;
};

// The shipped game's largest of each kind, measured when these were set: image 331 KiB, scene file
// 13 KiB, CSV table 1.2 KiB, level file 3.3 KiB, font 16 KiB, skeleton 1.9 KiB, simulator report of
// 55 levels x 1000 games 0.6 MiB.
constexpr KindInfo kKinds[] = {
    {FileKind::Image, 16 * kMiB, "images"},      {FileKind::Scene, 2 * kMiB, "scene files"},
    {FileKind::Table, 256 * kKiB, "CSV tables"}, {FileKind::Level, 256 * kKiB, "level files"},
    {FileKind::Font, 1 * kMiB, "fonts"},         {FileKind::Skeleton, 1 * kMiB, "skeletons and atlases"},
    {FileKind::Other, 256 * kMiB, "files"},
};

bool endsWith(const std::string& s, const char* tail) {
    const size_t n = std::char_traits<char>::length(tail);
    // The length is tested first, as the unsigned subtraction would wrap for a shorter string.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The ending is used only for ByName, and case matters. Level files have no ending here, so
// without a stated kind they get the cap of Other.
FileKind kindOf(const std::string& path, FileKind kind) {
    if (kind != FileKind::ByName) return kind;
    if (endsWith(path, ".png")) return FileKind::Image;
    if (endsWith(path, ".csb")) return FileKind::Scene;
    if (endsWith(path, ".csv")) return FileKind::Table;
    if (endsWith(path, ".fnt")) return FileKind::Font;
    if (endsWith(path, ".atlas")) return FileKind::Skeleton;
    return FileKind::Other;
}

const KindInfo& infoOf(FileKind kind) {
    for (const KindInfo& k : kKinds)
        if (k.kind == kind) return k;
    // The fallback is the last row, so Other must stay last in the table.
    return kKinds[sizeof kKinds / sizeof kKinds[0] - 1];
}

// Uses a larger unit only when it divides evenly: 262144 gives "256 KiB", 1536 gives "1536 bytes".
std::string bytesText(size_t n) {
    char buf[32];
    if (n >= kMiB && n % kMiB == 0)
        std::snprintf(buf, sizeof buf, "%zu MiB", n / kMiB);
    else if (n >= kKiB && n % kKiB == 0)
        std::snprintf(buf, sizeof buf, "%zu KiB", n / kKiB);
    else
        std::snprintf(buf, sizeof buf, "%zu bytes", n);
    return buf;
}

// Gives the reason to the caller if it passed a string, otherwise to the log. Always false, so
// that callers can return it directly.
bool refuse(const std::string& path, const std::string& what, std::string* fault) {
    if (fault)
        *fault = what;
    else
        log("file: %s %s; not read", path.c_str(), what.c_str());
    return false;
}

std::string overCap(size_t size, const KindInfo& k) {
    return "is " + std::to_string(size) + " bytes, over the " + bytesText(k.cap) + " cap of " + k.name;
}

}  // namespace

// Returns false for a refusal, with a reason, and for a plain failure to open or read, which
// leaves fault untouched.
bool FileUtils::readWholeFile(const std::string& path, std::string& out, FileKind kind, std::string* fault) {
    out.clear();
    const KindInfo& k = infoOf(kindOf(path, kind));
    if (backend().readWholeFile) {
        if (!backend().readWholeFile(path, out)) return false;
        if (out.size() <= k.cap) return true;
        // Taken before the clear, since the message needs it.
        const size_t size = out.size();
        out.clear();
        return refuse(path, overCap(size, k), fault);
    }
    // Opened without waiting, so that a FIFO with no writer is refused rather than waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Asks about the open descriptor, not the path, so the checks apply to the very file that is
    // read.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(path, "is not a regular file (a device, a FIFO or a folder)", fault);
    }
    if (static_cast<unsigned long long>(st.st_size) > k.cap) {
        ::close(fd);
        return refuse(path, overCap(static_cast<size_t>(st.st_size), k), fault);
    }
    // Comes after the cap check, which bounds the memory asked for.
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    bool ok = true;
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data came, so it is tried again.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        out.append(buf, static_cast<size_t>(n));
        // A file that grows while it is read is held to the cap too.
        if (out.size() > k.cap) {
            ::close(fd);
            out.clear();
            return refuse(path, "grew past the " + bytesText(k.cap) + " cap of " + k.name + " while read",
                          fault);
        }
    }
    ::close(fd);
    // A partial read is dropped, so no caller takes half a file for a whole one.
    if (!ok) out.clear();
    return ok;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name, FileKind kind,
                                                      std::string* fault) const {
    std::string text = getStringFromFile(name, kind, fault);
    return std::vector<unsigned char>(text.begin(), text.end());
}

// A missing, refused or empty file all give an empty string; fault is filled only for a refusal.
std::string FileUtils::getStringFromFile(const std::string& name, FileKind kind, std::string* fault) const {
    std::string full = fullPathForFilename(name);
    std::string out;
    if (full.empty() || !readWholeFile(full, out, kind, fault)) return "";
    return out;
}

// Keeps the slash, so a file name can be appended: "ui/main.csb" gives "ui/", and "main.csb" gives
// an empty string.
std::string FileUtils::directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace engine
