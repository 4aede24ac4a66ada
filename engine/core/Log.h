#pragma once

#include <functional>
#include <string>

namespace engine {

// printf-style debug log. Lines go to stderr (unless muted) and to the sink, if one is set.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);
void setLogToStderr(bool on);
bool logToStderr();

}  // namespace engine
