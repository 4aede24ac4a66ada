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

ScratchDir::ScratchDir(const char* tag) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantrel-" + tag + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data())) path_ = buf.data();
}

ScratchDir::~ScratchDir() {
    if (!path_.empty()) ::nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}
