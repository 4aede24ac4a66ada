/*
 * Turns a run's input into text lines and feeds such text back as input, through two platforms
 * that wrap another one. The recording side listens at the touch dispatcher and the application,
 * writes what passes there, and closes each frame with its step. The replay side hands out parsed
 * entries up to the next step, then returns that step as the frame's time. Both directions share
 * one table of words, so what is written can be parsed again. Recorder and replay can be stacked,
 * with the recorder outside, and a file must be parsed in full before its replay starts.
 */
#include "engine/runtime/InputRecord.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

#include "engine/core/Log.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/services/FileUtils.h"

namespace engine {

namespace {

using Kind = RecordEntry::Kind;

// A line's first word, the kind it stands for, and how many numbers must follow: parse refuses
// more as well as fewer.
struct Word {
    const char* name;
    Kind kind;
    int numbers;
};
// Read from word to kind by parse and from kind to word by nameOf. The recorder writes "step" as a
// literal, so renaming that row means changing write() too.
constexpr Word kWords[] = {
    {"down", Kind::Down, 2},
    {"move", Kind::Move, 2},
    {"up", Kind::Up, 2},
    {"cancel", Kind::Cancel, 0},
    {"background", Kind::Background, 0},
    {"foreground", Kind::Foreground, 0},
    {"back", Kind::Back, 0},
    {"focus-lost", Kind::FocusLost, 0},
    {"line-up", Kind::LineUp, 0},
    {"line-down", Kind::LineDown, 0},
    {"page-up", Kind::PageUp, 0},
    {"page-down", Kind::PageDown, 0},
    {"step", Kind::Step, 1},
    {"end", Kind::End, 0},
};

const char* nameOf(Kind kind) {
    for (const Word& w : kWords)
        if (w.kind == kind) return w.name;
    return "?";
}

// The whole word as a finite float.
bool toFloat(const std::string& s, float& out) {
    // strtof on an empty string stops at its start, which equals a size of 0, so without this test
    // it would pass as the number 0.
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtof(s.c_str(), &end);
    // A value too small for a normal float comes back as the nearest one (ERANGE); only too large fails.
    const bool range = errno == 0 || (errno == ERANGE && std::fabs(out) < 1.0f);
    // The end test refuses a word with a tail: "1.5x" stops at the x. strtof also accepts "inf"
    // and "nan", which isfinite turns away.
    return range && end == s.c_str() + s.size() && std::isfinite(out);
}

// A whole number from 0 to max. Signs are refused first because strtoull accepts "-1" and wraps it
// to the largest value.
bool toWhole(const std::string& s, unsigned long long max, unsigned long long& out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(s.c_str(), &end, 10);
    return errno == 0 && end == s.c_str() + s.size() && out <= max;
}

// Touches far beyond any screen are a damaged file.
constexpr float kMaxCoordinate = 1e6f;

}  // namespace

// Reads line by line and stops at the first fault. The entries read before a fault stay in the
// object, so they must not be used after false.
bool Recording::parse(const std::string& text, const std::string& name, std::string& error) {
    header = RecordHeader{};
    entries.clear();
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    bool versioned = false, ended = false;
    auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    // Every line is written with its end, so a last line without one was cut when the run was killed
    // mid-write ("step 0.0166" cut to "step 0.0" would be read as a step of 0): it is left out.
    std::string torn;
    while (std::getline(in, raw)) {
        // The end of the text reached before a line end: that line was cut.
        if (in.eof()) {
            torn = raw;
            break;
        }
        // Counted after the check for a cut line, which is why the log message about that line
        // uses line + 1.
        ++line;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        // Skipped before the version check, so comments and blank lines may stand above the first
        // entry.
        if (w.empty() || w[0][0] == '#') continue;
        if (!versioned) {
            unsigned long long v = 0;
            if (w.size() != 2 || w[0] != "vantrel-record" || !toWhole(w[1], 1000, v))
                return fail("not a recording (it must start with \"vantrel-record " +
                            std::to_string(kVersion) + "\")");
            if (v != kVersion) return fail("recording version " + w[1] + " is not one this build reads");
            versioned = true;
            continue;
        }
        if (ended) return fail("'" + w[0] + "' after 'end'");
        if (w[0] == "seed" || w[0] == "level") {
            // Steps count as entries too, so a seed after any stored line is refused. A repeated
            // seed or level before that replaces the earlier one.
            if (!entries.empty()) return fail("'" + w[0] + "' after the first input");
            unsigned long long v = 0;
            const bool seed = w[0] == "seed";
            // The limit of 100000 keeps a level within int for the cast below.
            if (w.size() != 2 || !toWhole(w[1], seed ? UINT64_MAX : 100000, v))
                return fail(seed ? "'seed' needs a whole number >= 0" : "'level' needs a level number");
            if (seed)
                header.seed = v;
            else
                header.level = static_cast<int>(v);
            continue;
        }
        const Word* word = nullptr;
        for (const Word& k : kWords)
            if (w[0] == k.name) word = &k;
        if (!word) return fail("unknown entry '" + w[0] + "'");
        if (static_cast<int>(w.size()) != word->numbers + 1)
            return fail("'" + w[0] + "' needs " + std::to_string(word->numbers) + " number(s)");
        RecordEntry e;
        e.kind = word->kind;
        float v[2] = {0, 0};
        for (int i = 0; i < word->numbers; ++i)
            if (!toFloat(w[static_cast<size_t>(i) + 1], v[i]))
                return fail("'" + w[i + 1] + "' is not a number");
        if (e.kind == Kind::Step && !(v[0] >= 0 && v[0] <= 1)) return fail("a step lasts 0 to 1 seconds");
        if (word->numbers == 2 && (std::fabs(v[0]) > kMaxCoordinate || std::fabs(v[1]) > kMaxCoordinate))
            return fail("a touch at (" + w[1] + ", " + w[2] + ") is far off the screen");
        e.x = v[0], e.y = v[1];
        // The end is remembered but not stored, so replay simply runs out of entries. A recording
        // without it, from a killed run, still parses.
        if (e.kind == Kind::End) {
            ended = true;
            continue;
        }
        entries.push_back(e);
    }
    // Reached by a text that is empty, holds only comments, or was cut within its first line.
    if (!versioned) {
        error = name + ": empty, not a recording";
        return false;
    }
    if (torn.find_first_not_of(" \t\r") != std::string::npos)
        log("record: %s:%d: the last line is cut short ('%s'): replayed up to it", name.c_str(), line + 1,
            torn.c_str());
    return true;
}

bool Recording::load(const std::string& path, std::string& error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return error = "cannot read the recording " + path, false;
    // Checked before reading, so a folder or a pipe gets its own message; the size test then comes
    // before any memory is taken for the text.
    if (!S_ISREG(st.st_mode)) return error = "the recording " + path + " is not a regular file", false;
    if (st.st_size > kMaxBytes)
        return error = "the recording " + path + " is larger than " + std::to_string(kMaxBytes) + " bytes",
               false;
    std::string text;
    if (!FileUtils::readWholeFile(path, text)) return error = "cannot read the recording " + path, false;
    return parse(text, path, error);
}

namespace {

// The application's calls as a recording names them.
constexpr std::pair<Application::Call, Kind> kCalls[] = {
    {Application::Call::Background, Kind::Background},
    {Application::Call::Foreground, Kind::Foreground},
    {Application::Call::Back, Kind::Back},
    {Application::Call::FocusLost, Kind::FocusLost},
    {Application::Call::LineUp, Kind::LineUp},
    {Application::Call::LineDown, Kind::LineDown},
    {Application::Call::PageUp, Kind::PageUp},
    {Application::Call::PageDown, Kind::PageDown},
};

// ReplayPlatform reads the same table the other way, so a new call needs a row in kCalls and a
// word in kWords to survive record and replay.
Kind kindOf(Application::Call call) {
    for (const auto& [c, kind] : kCalls)
        if (c == call) return kind;
    return Kind::End;
}

// Adds nothing of its own to the run but the file: every touch and life-cycle call, seen at the
// dispatcher and the application as they are made (from the window, a script or a replay), then the
// step of each frame.
class RecordingPlatform final : public Platform {
public:
    RecordingPlatform(std::unique_ptr<Platform> inner, FILE* file, std::string path)
        : inner_(std::move(inner)), file_(file), path_(std::move(path)) {
        // Both observers capture this, so finish() must remove them before the object goes away.
        TouchDispatcher::getInstance()->setObserver([this](TouchDispatcher::Phase phase, const Vec2& p) {
            using P = TouchDispatcher::Phase;
            if (phase == P::Cancelled) return write(Kind::Cancel);
            write(phase == P::Began ? Kind::Down : phase == P::Moved ? Kind::Move : Kind::Up, p.x, p.y);
        });
        Application::setObserver([this](Application::Call call) { write(kindOf(call)); });
    }
    // Covers a run that ends without close(); after close() the file is already null and finish()
    // does nothing.
    ~RecordingPlatform() override { finish(); }

    bool init() override { return inner_->init(); }
    bool openWindow(const View* view) override { return inner_->openWindow(view); }
    bool beginFrame(Application& app, float& dt) override {
        // The inner platform delivers the frame's input here, so those lines land before the step.
        // When it returns false no step follows, and input from that last call stands between the
        // last step and "end".
        if (!inner_->beginFrame(app, dt)) return false;
        // Nine digits bring the same float back: 1.0f / 60.0f is written as 0.0166666675.
        write(Kind::Step, dt);
        // Each frame reaches the file: a run killed at any moment leaves every frame before it.
        if (file_ && !failed_ && std::fflush(file_) != 0) fail();
        return true;
    }
    void endFrame() override { inner_->endFrame(); }
    void close() override {
        finish();
        inner_->close();
    }
    bool runsUntilClosed() const override { return inner_->runsUntilClosed(); }
    bool usesWallClock() const override { return false; }
    bool measuresSteps() const override { return inner_->measuresSteps(); }
    void setLiveInput(bool on) override { inner_->setLiveInput(on); }
    bool lostOutput() const override { return failed_ || inner_->lostOutput(); }
    void runFrames(const std::function<bool()>& frame, const std::function<void()>& finished) override {
        // The inner platform decides whether the loop blocks; the frame function passes through
        // unchanged.
        inner_->runFrames(frame, finished);
    }

private:
    // For a step, x carries the seconds. Results of fprintf are not tested here: the flush in
    // beginFrame and the checks in finish() pick up a failed write.
    void write(Kind kind, float x = 0, float y = 0) {
        if (!file_ || failed_) return;
        switch (kind) {
            case Kind::Down:
            case Kind::Move:
            case Kind::Up:
                std::fprintf(file_, "%s %.9g %.9g\n", nameOf(kind), static_cast<double>(x),
                             static_cast<double>(y));
                break;
            case Kind::Step:
                std::fprintf(file_, "step %.9g\n", static_cast<double>(x));
                break;
            default:
                std::fprintf(file_, "%s\n", nameOf(kind));
        }
    }

    void finish() {
        if (!file_) return;
        // Observers go first, so no input can be written after "end", which parse would refuse.
        TouchDispatcher::getInstance()->setObserver({});
        Application::setObserver({});
        write(Kind::End);
        // ferror also catches a write that failed earlier, when the buffer emptied itself between
        // flushes.
        if (!failed_ && (std::fflush(file_) != 0 || std::ferror(file_))) fail();
        // The file is closed even after a failure, to release it; failed_ keeps the log to one
        // line.
        if (std::fclose(file_) != 0 && !failed_) fail();
        file_ = nullptr;
    }

    // Once, with the system's reason (a full disk); nothing more is written.
    void fail() {
        // Taken before any other call can change errno.
        const int err = errno;
        failed_ = true;
        log("record: cannot write the recording %s (%s)", path_.c_str(), std::strerror(err));
    }

    std::unique_ptr<Platform> inner_;
    // Owned from construction until finish(), which sets it to null; null also makes write() do
    // nothing.
    FILE* file_;
    std::string path_;
    bool failed_ = false;
};

// Leaves setLiveInput at the base's empty version, so a later call on this wrapper does not turn
// the player's input back on.
class ReplayPlatform final : public Platform {
public:
    ReplayPlatform(std::unique_ptr<Platform> inner, Recording recording)
        : inner_(std::move(inner)), recording_(std::move(recording)) {
        inner_->setLiveInput(false);
    }

    bool init() override { return inner_->init(); }
    bool openWindow(const View* view) override { return inner_->openWindow(view); }
    bool beginFrame(Application& app, float& dt) override {
        float ignored = 0;
        // Still called each frame so that closing the window ends the run, but its step is dropped
        // in favour of the recorded one.
        if (!inner_->beginFrame(app, ignored)) return false;
        auto* touches = TouchDispatcher::getInstance();
        const auto& entries = recording_.entries;
        // With entries down, step 0.02, move, step 0.03, the first call sends the down and gives
        // 0.02, the second sends the move and gives 0.03, and the third returns false.
        for (; next_ < entries.size(); ++next_) {
            const RecordEntry& e = entries[next_];
            const Vec2 at(e.x, e.y);
            switch (e.kind) {
                case Kind::Down:
                    touches->touchBegan(at);
                    break;
                case Kind::Move:
                    touches->touchMoved(at);
                    break;
                case Kind::Up:
                    touches->touchEnded(at);
                    break;
                case Kind::Cancel:
                    touches->touchCancelled();
                    break;
                case Kind::Step:
                    dt = e.x;
                    // The return skips the loop's own increment; without this line every later
                    // frame would get the same step again.
                    ++next_;
                    return true;
                case Kind::End:
                    break;
                default:
                    for (const auto& [call, kind] : kCalls)
                        if (kind == e.kind) app.call(call);
                    break;
            }
        }
        // Input after the last step has been delivered by now, but no frame follows it, just as
        // when it was recorded.
        return false;
    }
    void endFrame() override { inner_->endFrame(); }
    void close() override { inner_->close(); }
    bool runsUntilClosed() const override { return true; }
    // The base answers with runsUntilClosed(), which is true here, so this and measuresSteps()
    // must say false themselves: the steps come from the file.
    bool usesWallClock() const override { return false; }
    bool measuresSteps() const override { return false; }
    bool lostOutput() const override { return inner_->lostOutput(); }
    void runFrames(const std::function<bool()>& frame, const std::function<void()>& finished) override {
        inner_->runFrames(frame, finished);
    }

private:
    std::unique_ptr<Platform> inner_;
    Recording recording_;
    // The first entry not yet delivered; it keeps its place between frames.
    size_t next_ = 0;
};

}  // namespace

std::unique_ptr<Platform> createRecordingPlatform(std::unique_ptr<Platform> inner, const std::string& path,
                                                  const RecordHeader& header, std::string& error) {
    // An existing file is emptied. On failure the inner platform is destroyed with the parameter
    // that owns it.
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "cannot write the recording " + path;
        return nullptr;
    }
    // Written before the recorder sets its observers, since parse needs the version first and the
    // seed and level ahead of any input.
    std::fprintf(file, "vantrel-record %d\nseed %llu\nlevel %d\n", Recording::kVersion,
                 static_cast<unsigned long long>(header.seed), header.level);
    return std::make_unique<RecordingPlatform>(std::move(inner), file, path);
}

std::unique_ptr<Platform> createReplayPlatform(std::unique_ptr<Platform> inner, Recording recording) {
    return std::make_unique<ReplayPlatform>(std::move(inner), std::move(recording));
}

// The replay is wrapped first, so a recorder around it sees the replayed input and writes the
// replayed run's header. A null platform gives nullptr with error untouched.
std::unique_ptr<Platform> wrapForRecording(std::unique_ptr<Platform> platform, const std::string& record,
                                           const std::string& replay, RecordHeader& header,
                                           std::string& error) {
    if (!platform) return nullptr;
    if (!replay.empty()) {
        Recording recording;
        if (!recording.load(replay, error)) return nullptr;
        // Copied before the recording is moved into the replay platform.
        header = recording.header;
        platform = createReplayPlatform(std::move(platform), std::move(recording));
    }
    if (!record.empty()) platform = createRecordingPlatform(std::move(platform), record, header, error);
    return platform;
}

}  // namespace engine
