#include "engine/services/FileUtils.h"

#include <sys/stat.h>

#include <cstdio>

namespace engine {

FileUtils* FileUtils::getInstance() {
    static FileUtils* utils = new FileUtils();  // never destroyed: safe to use during exit
    return utils;
}

static std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

void FileUtils::setAssetRoot(const std::string& dir) {
    root_ = dir.empty() ? "." : dir;
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

void FileUtils::addSearchPath(const std::string& path) {
    // A relative path stays relative, so that it follows a later change of the root: a path made from an
    // old root would find that root's files first.
    for (const auto& p : searchPaths_)
        if (p == path) return;
    searchPaths_.push_back(path);
}

namespace {
FileUtils::Backend& backend() {
    static FileUtils::Backend b;
    return b;
}
}  // namespace

void FileUtils::setBackend(Backend b) {
    if (!b.isRegularFile || !b.readWholeFile) b = Backend{};
    backend() = std::move(b);
}

bool FileUtils::isRegularFile(const std::string& path) {
    if (backend().isRegularFile) return backend().isRegularFile(path);
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (name[0] == '/') return isRegularFile(name) ? name : "";
    for (const auto& dir : searchPaths_) {
        std::string p = joinPath(dir[0] == '/' ? dir : joinPath(root_, dir), name);
        if (isRegularFile(p)) return p;
    }
    std::string p = joinPath(root_, name);
    return isRegularFile(p) ? p : "";
}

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

bool FileUtils::readWholeFile(const std::string& path, std::string& out) {
    if (backend().readWholeFile) return backend().readWholeFile(path, out);
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const {
    std::string text = getStringFromFile(name);
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string full = fullPathForFilename(name);
    std::string out;
    if (full.empty() || !readWholeFile(full, out)) return "";
    return out;
}

std::string FileUtils::directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace engine
