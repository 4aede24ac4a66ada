/*
 * Hands the raw bytes to a fresh ScriptRunner's parse(); no parsed script is run.
 */
#include <string>

#include "Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScriptRunner runner;
    std::string error;
    runner.parse(std::string(reinterpret_cast<const char*>(data), size), error);
    return 0;
}
