#include "engine/runtime/SdlFiles.h"

#include <SDL.h>
#include <sys/stat.h>

#include "engine/services/FileUtils.h"

namespace engine {

namespace {

bool isFile(const std::string& path) {
    // A plain file (or folder) says what it is; a stream would open a folder as well.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode);
    SDL_RWops* rw = SDL_RWFromFile(sdlStreamPath(path).c_str(), "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

bool readAll(const std::string& path, std::string& out) {
    out.clear();
    SDL_RWops* rw = SDL_RWFromFile(sdlStreamPath(path).c_str(), "rb");
    if (!rw) return false;
    const Sint64 size = SDL_RWsize(rw);
    if (size > 0) out.reserve(static_cast<size_t>(size));
    char buf[65536];
    size_t n;
    while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) out.append(buf, n);
    // A short read of a known size is a fault, not the end of the file.
    const bool ok = size < 0 || static_cast<Sint64>(out.size()) == size;
    SDL_RWclose(rw);
    if (!ok) out.clear();
    return ok;
}

}  // namespace

std::string sdlStreamPath(const std::string& path) {
    std::string p = path;
    while (p.size() > 2 && p[0] == '.' && p[1] == '/') p.erase(0, 2);
    return p;
}

void installSdlFileBackend() {
    FileUtils::setBackend({isFile, readAll});
}

std::string sdlInternalStoragePath() {
#ifdef __ANDROID__
    const char* dir = SDL_AndroidGetInternalStoragePath();
    return dir ? dir : "";
#else
    return "";
#endif
}

}  // namespace engine
