#pragma once

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"

namespace datatest {

inline std::string fixture(const std::string& rel) {
    return std::string(VANTREL_FIXTURES) + "/" + rel;
}

// Collects the log lines written while it lives, instead of printing them.
class LogCapture {
public:
    LogCapture() {
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() {
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
    }
    std::vector<std::string> lines;
};

// Points the file utilities at another asset root while it lives.
class AssetRoot {
public:
    explicit AssetRoot(const std::string& dir) : old_(engine::FileUtils::getInstance()->getAssetRoot()) {
        engine::FileUtils::getInstance()->setAssetRoot(dir);
    }
    ~AssetRoot() { engine::FileUtils::getInstance()->setAssetRoot(old_); }

private:
    std::string old_;
};

}  // namespace datatest
