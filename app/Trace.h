#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "engine/services/NotificationCenter.h"

// Records every game event posted (and, when writing to a file, every log line) as JSON lines:
// {"frame":F,"event":"name","payload":...}, {"frame":F,"log":"text"} and, per timeline range that ends,
// {"frame":F,"timeline":FILE,"ended":[START,END]}, and per change of the music
// {"frame":F,"audio":"play|stop|pause|resume","file":NAME}.
// Only what expect-event asks about is kept in memory: each distinct (name, payload) once, so a long run
// does not grow with every event posted.
class Trace {
public:
    // path "" records events only (for expect-event); "-" writes to standard output.
    bool open(const std::string& path);
    void close();
    // Also writes out the lines of the frame before, so that a watcher sees the run go on.
    void setFrame(long frame);
    // payload: "" for none; decimal for integers; the text; "level:N" for a level record.
    bool hasEvent(const std::string& name, const std::string* payload) const;
    size_t distinctEvents() const { return seen_.size(); }

private:
    void onEvent(const std::string& name, const engine::Payload& payload);
    void onLog(const std::string& line);
    void onTimelineEnd(const std::string& file, int start, int end);
    void onAudio(const char* what, const std::string& file);
    // One line of the trace: an object that starts with the frame, written out with its newline.
    void beginLine();
    void endLine();
    FILE* out_ = nullptr;
    bool ownsFile_ = false;
    long frame_ = 0;
    rapidjson::StringBuffer line_;  // reused: a line costs no allocation once the buffer has grown
    rapidjson::Writer<rapidjson::StringBuffer> writer_;
    std::set<std::pair<std::string, std::string>> seen_;  // ordered: all payloads of a name are adjacent
};
