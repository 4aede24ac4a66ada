/*
 * Gives the fuzz targets one scratch asset root, made on the first fuzzRoot() call and handed to
 * FileUtils, so that the engine finds a file from writeFuzzFile() under the same relative path.
 */
#include "FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/services/FileUtils.h"

const std::string& fuzzRoot() {
    static const std::string root = [] {
        char dir[] = "/tmp/vantrel-fuzz-XXXXXX";
        std::string r = ::mkdtemp(dir);
        for (const char* sub : {"/Level", "/CSV", "/OBJ"}) ::mkdir((r + sub).c_str(), 0755);
        engine::setLogToStderr(false);
        engine::FileUtils::getInstance()->setAssetRoot(r);
        return r;
    }();
    return root;
}

void writeFuzzFile(const std::string& relative, const uint8_t* data, size_t size) {
    FILE* f = std::fopen((fuzzRoot() + "/" + relative).c_str(), "wb");
    if (!f) std::abort();
    // An empty input still leaves an empty file, and its data pointer is never read.
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void endFuzzInput() {
    engine::AutoreleasePool::getInstance()->clear();
}
