#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Platform.h"

namespace engine {

// Record and replay of a run's input: what the run started with, then every frame's touches,
// life-cycle calls and time step, so that a replay steps the game through the same frames.
//
// A recording is text, one entry a line; a line starting with '#' is a comment, blank lines are skipped.
//   vantrel-record 1                       the first entry: the format and its version
//   seed N                                 the run's seed (random source and virtual clock)
//   level N                                the level started at once; 0: the run began with the screens
//   down X Y | move X Y | up X Y | cancel  the touch, in design coordinates
//   background | foreground | back         the application's life-cycle calls and the back request
//   focus-lost                             the window lost the keyboard focus
//   line-up | line-down | page-up | page-down   a scroll request (the wheel, Page Up / Page Down)
//   step DT                                the frame is stepped by DT seconds (0 to 1); every entry
//                                          since the step before came in before this frame's step
//   end                                    the run ended; entries after the last step came in before
// seed and level come before every other entry. A last line without its line end was cut by a run killed
// mid-write: it is left out, with one log line. Numbers are written with 9 significant digits, which
// gives every float back exactly. Recorded and replayed runs read virtual time, never the wall clock.

struct RecordHeader {
    uint64_t seed = 0;
    int level = 0;
};

struct RecordEntry {
    enum class Kind {
        Down,
        Move,
        Up,
        Cancel,
        Background,
        Foreground,
        Back,
        FocusLost,
        LineUp,
        LineDown,
        PageUp,
        PageDown,
        Step,
        End
    };
    Kind kind = Kind::End;
    float x = 0, y = 0;  // a touch's point; for Step, x is the step in seconds
};

class Recording {
public:
    // False with "NAME:LINE: what is wrong" in `error` (NAME alone when the fault is not on one line).
    bool parse(const std::string& text, const std::string& name, std::string& error);
    bool load(const std::string& path, std::string& error);

    RecordHeader header;
    std::vector<RecordEntry> entries;

    static constexpr int kVersion = 1;
    // A recording is read whole; an hour of play is far below this.
    static constexpr long kMaxBytes = 256L * 1024 * 1024;
};

// Runs on `inner` and writes the run's input to `path` as it comes, flushed every frame. nullptr, with
// `error`, when the file cannot be opened; a write that fails later is logged once and makes lostOutput().
std::unique_ptr<Platform> createRecordingPlatform(std::unique_ptr<Platform> inner, const std::string& path,
                                                  const RecordHeader& header, std::string& error);
// Feeds the recording's input and steps to the game instead of the player's; `inner` still shows the
// window and keeps the pace. The run lasts until the recording ends (or the window is closed).
std::unique_ptr<Platform> createReplayPlatform(std::unique_ptr<Platform> inner, Recording recording);

// --record FILE and --replay FILE (either may be ""): `platform`, wrapped as they ask. `header` is the
// run's seed and level; a replay sets it to the recorded run's. nullptr with `error` when a file cannot
// be read or written, or the recording is malformed.
std::unique_ptr<Platform> wrapForRecording(std::unique_ptr<Platform> platform, const std::string& record,
                                           const std::string& replay, RecordHeader& header,
                                           std::string& error);

}  // namespace engine
