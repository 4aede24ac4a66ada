/*
 * Formats a message into one line for the output or stderr, then the sink; muting skips only the
 * first, so the sink still gets it.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace engine {

namespace {
LogSink& sink() {
    // Built on first use, so logging during static initialisation finds it ready.
    static LogSink s;
    return s;
}
LogSink& output() {
    static LogSink o;
    return o;
}
bool toStderr = true;
}  // namespace

void setLogSink(LogSink s) {
    sink() = std::move(s);
}

void setLogOutput(LogSink o) {
    output() = std::move(o);
}
bool logToStderr() {
    return toStderr;
}

void setLogToStderr(bool on) {
    toStderr = on;
}

void log(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first pass uses up args; formatting again needs this copy.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string line;
    if (n < 0) {
        line = format;
    } else if (static_cast<size_t>(n) < sizeof small) {
        // n excludes the terminating null: 511 characters fit, 512 take the larger buffer.
        line.assign(small, static_cast<size_t>(n));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, copy);
        line.assign(big.data(), static_cast<size_t>(n));
    }
    va_end(copy);
    if (toStderr) {
        if (output()) {
            output()(line);
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
    if (sink()) sink()(line);
}

}  // namespace engine
