#pragma once

#include <functional>
#include <string>

namespace engine {

// printf-style debug log. Lines go to the output (stderr unless one is set; unless muted) and to the sink,
// if one is set.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);
// Where printed lines go instead of stderr: a platform whose stderr nobody reads (a phone's system log)
// sets its own. Null: stderr.
void setLogOutput(LogSink output);
void setLogToStderr(bool on);
bool logToStderr();

}  // namespace engine
