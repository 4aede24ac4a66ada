#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"

class Trace;

// An input script of the headless runner: one command a line, '#' starts a comment, "at FRAME" runs a
// command at that frame (counted from the start or from the end of the last wait-idle).
class ScriptRunner {
public:
    enum class Status { Running, Done, Failed };

    bool load(const std::string& path, std::string& error);
    bool parse(const std::string& text, std::string& error);
    // Runs what is due at this frame, before the frame is stepped.
    Status tick(long frame, const Trace& trace);
    const std::string& error() const { return error_; }

    // A command of the language and the arguments it takes; `numeric`: every argument is a number.
    struct Verb {
        const char* name;
        size_t minArgs, maxArgs;
        bool numeric;
    };
    // Every command, the one list that the parser and docs/headless-runner.md follow ("at" is a prefix).
    static const std::vector<Verb>& verbs();
    bool empty() const { return commands_.empty(); }

    static constexpr long kWaitLimitFrames = 20 * 60;
    // A script is read whole; a larger file (or a device) is refused.
    static constexpr long kMaxScriptBytes = 16L * 1024 * 1024;

private:
    struct Command {
        int line = 0;
        long at = -1;
        std::string verb;
        std::vector<std::string> args;
    };
    bool run(const Command& c, const Trace& trace);
    bool stepDrag(long frame);

    struct Drag {
        bool active = false;
        engine::Vec2 from, to;
        long frames = 0;
        long start = -1;  // the frame it began, -1 before
    } drag_;

    std::vector<Command> commands_;
    size_t next_ = 0;
    long base_ = 0;
    bool waiting_ = false;
    long waitStart_ = 0;
    int still_ = 0;
    std::string error_;
};
