#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/runtime/NotificationCenter.h"

// Records every game event posted (and, when writing to a file, every log line) as JSON lines:
// {"frame":F,"event":"name","payload":...}, {"frame":F,"log":"text"} and, per timeline range that ends,
// {"frame":F,"timeline":FILE,"ended":[START,END]}.
class Trace {
public:
    struct Event {
        long frame;
        std::string name;
        std::string payload;  // "" for none; decimal for integers; the text; "level:N" for a level record
    };

    // path "" records events only (for expect-event); "-" writes to standard output.
    bool open(const std::string& path);
    void close();
    void setFrame(long frame) { frame_ = frame; }
    const std::vector<Event>& events() const { return events_; }
    bool hasEvent(const std::string& name, const std::string* payload) const;

private:
    void onEvent(const std::string& name, const engine::Payload& payload);
    void onLog(const std::string& line);
    void onTimelineEnd(const std::string& file, int start, int end);
    FILE* out_ = nullptr;
    bool ownsFile_ = false;
    long frame_ = 0;
    std::vector<Event> events_;
};
