/*
 * Runs parseJson on the raw bytes, embedded NULs included; whether it accepts them is ignored.
 */
#include <string>

#include "engine/services/JsonUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rapidjson::Document doc;
    std::string error;
    engine::parseJson(std::string(reinterpret_cast<const char*>(data), size), doc, &error);
    return 0;
}
