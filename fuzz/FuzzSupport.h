#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A scratch asset root for the fuzz targets, made once per process; files written into it replace the
// previous input.
const std::string& fuzzRoot();
void writeFuzzFile(const std::string& relative, const uint8_t* data, size_t size);
// Drains the autorelease pool, as the engine does after every frame; without it every object an input
// made stays alive for the whole run.
void endFuzzInput();
