#pragma once

#include <string>

// A fresh folder under $TMPDIR (else `base`, else /tmp), named vantrel-<tag>-XXXXXX, removed with all it
// holds when this ends: the settings of runs that must never touch the player's progress. path() is empty
// when the folder could not be made.
class ScratchDir {
public:
    explicit ScratchDir(const char* tag, const char* base = "/tmp");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
