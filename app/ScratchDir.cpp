/*
 * Makes the folder with mkdtemp on construction and deletes its whole tree on destruction.
 */
#include "ScratchDir.h"

#include <ftw.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}
}  // namespace

ScratchDir::ScratchDir(const char* tag, const char* base) {
    const char* tmp = std::getenv("TMPDIR");
    for (const char* where : {tmp && *tmp ? tmp : base, "/tmp"}) {
        const std::string pattern = std::string(where) + "/vantrel-" + tag + "-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) {
            path_ = buf.data();
            return;
        }
    }
}

ScratchDir::~ScratchDir() {
    // FTW_DEPTH visits a folder's contents before the folder itself, which remove needs empty;
    // FTW_PHYS keeps the walk from following symbolic links.
    if (!path_.empty()) ::nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}
