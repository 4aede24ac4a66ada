/*
 * Turns what happens in the engine into JSON lines and into a set of (name, payload) pairs that
 * can be queried later. `open` hooks callbacks into the notification centre, the log, the
 * timelines and the audio player; each callback builds one line between `beginLine` and `endLine`,
 * stamped with the frame last given to `setFrame`. The callbacks share one buffer and one writer,
 * so a line must be ended before the next begins. `hasEvent` reads only the set, which `close`
 * leaves in place.
 */
#include "Trace.h"

#include "LevelJsonData.h"
#include "engine/core/Log.h"
#include "engine/runtime/AudioPlayer.h"
#include "engine/scenefile/ActionTimeline.h"

bool Trace::open(const std::string& path) {
    if (path == "-") {
        out_ = stdout;
        engine::setLogToStderr(false);  // the trace carries the log lines
    } else if (!path.empty()) {
        out_ = std::fopen(path.c_str(), "w");
        if (!out_) return false;
        ownsFile_ = true;
    }
    // Set even when there is no output, because `onEvent` also fills `seen_` for `hasEvent`; the
    // hooks below only write lines, so they are needed only with a stream.
    engine::NotificationCenter::getInstance()->setMonitor(
        [this](const std::string& name, const engine::Payload& p) { onEvent(name, p); });
    if (out_) {
        engine::setLogSink([this](const std::string& line) { onLog(line); });
        engine::ui::ActionTimeline::setRangeEndObserver(
            [this](const std::string& file, int start, int end) { onTimelineEnd(file, start, end); });
        engine::AudioPlayer::setObserver(
            [this](const char* what, const std::string& file) { onAudio(what, file); });
    }
    return true;
}

void Trace::close() {
    // The callbacks hold `this` and write to `out_`, so they are detached before the stream is
    // closed.
    engine::NotificationCenter::getInstance()->setMonitor(nullptr);
    engine::setLogSink(nullptr);
    engine::ui::ActionTimeline::setRangeEndObserver(nullptr);
    engine::AudioPlayer::setObserver(nullptr);
    engine::setLogToStderr(true);
    if (out_) std::fflush(out_);
    // Standard output is flushed but stays open, since `ownsFile_` is set only for a file that
    // `open` opened itself.
    if (ownsFile_ && out_) std::fclose(out_);
    out_ = nullptr;
    ownsFile_ = false;
}

void Trace::setFrame(long frame) {
    // Flushes only when the number changes, so repeated calls within a frame cost nothing.
    if (out_ && frame != frame_) std::fflush(out_);
    frame_ = frame;
}

void Trace::beginLine() {
    line_.Clear();
    // A rapidjson writer that has finished one root object takes no second one until it is reset.
    writer_.Reset(line_);
    writer_.StartObject();
    writer_.Key("frame");
    writer_.Int64(frame_);
}

void Trace::endLine() {
    writer_.EndObject();
    std::fwrite(line_.GetString(), 1, line_.GetSize(), out_);
    std::fputc('\n', out_);
}

namespace {
void writeString(rapidjson::Writer<rapidjson::StringBuffer>& w, const std::string& s) {
    // The length is passed so that a string with a zero byte inside is written whole.
    w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
}
}  // namespace

void Trace::onEvent(const std::string& name, const engine::Payload& p) {
    std::string payload;
    if (out_) {
        beginLine();
        writer_.Key("event");
        writeString(writer_, name);
    }
    switch (p.kind()) {
        case engine::Payload::Kind::None:
            break;
        case engine::Payload::Kind::Integer:
            payload = std::to_string(static_cast<long long>(p.asInteger()));
            if (out_) {
                writer_.Key("payload");
                writer_.Int64(static_cast<int64_t>(p.asInteger()));
            }
            break;
        case engine::Payload::Kind::Text:
            // Null text is recorded as an empty payload, the same key that an event without a
            // payload gets.
            payload = p.asText() ? p.asText() : "";
            if (out_) {
                writer_.Key("payload");
                writeString(writer_, payload);
            }
            break;
        case engine::Payload::Kind::Object:
            if (auto* record = dynamic_cast<LevelJsonData*>(p.asObject())) {
                // Level 12 is remembered as "level:12". The score goes only into the line, so
                // records of one level with different scores share one entry in `seen_`.
                payload = "level:" + std::to_string(record->getLevelId());
                if (out_) {
                    writer_.Key("payload");
                    writer_.StartObject();
                    writer_.Key("level");
                    writer_.Int(record->getLevelId());
                    writer_.Key("totalScore");
                    writer_.Int(record->getTotalScore());
                    writer_.EndObject();
                }
            } else {
                // A null object also ends up here, since `dynamic_cast` of a null pointer gives
                // null.
                payload = "object";
                if (out_) {
                    writer_.Key("payload");
                    writer_.String("object");
                }
            }
            break;
    }
    if (out_) endLine();
    // Looked up first: emplace would allocate a node for every event only to drop it.
    auto key = std::make_pair(name, std::move(payload));
    if (seen_.find(key) == seen_.end()) seen_.insert(std::move(key));
}

void Trace::onLog(const std::string& line) {
    if (!out_) return;
    beginLine();
    writer_.Key("log");
    writeString(writer_, line);
    endLine();
}

void Trace::onTimelineEnd(const std::string& file, int start, int end) {
    if (!out_) return;
    beginLine();
    writer_.Key("timeline");
    writeString(writer_, file);
    writer_.Key("ended");
    writer_.StartArray();
    writer_.Int(start);
    writer_.Int(end);
    writer_.EndArray();
    endLine();
}

void Trace::onAudio(const char* what, const std::string& file) {
    if (!out_) return;
    beginLine();
    writer_.Key("audio");
    writer_.String(what);
    writer_.Key("file");
    writeString(writer_, file);
    endLine();
}

bool Trace::hasEvent(const std::string& name, const std::string* payload) const {
    if (payload) return seen_.count({name, *payload}) != 0;
    // The empty string sorts before all others, so this finds the first pair of `name` if there is
    // one. Otherwise it lands on a later name or the end, which the next line rules out.
    const auto first = seen_.lower_bound({name, std::string()});
    return first != seen_.end() && first->first == name;
}
