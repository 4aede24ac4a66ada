#include "Trace.h"

#include "JsonText.h"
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
    engine::NotificationCenter::getInstance()->setMonitor(nullptr);
    engine::setLogSink(nullptr);
    engine::ui::ActionTimeline::setRangeEndObserver(nullptr);
    engine::AudioPlayer::setObserver(nullptr);
    engine::setLogToStderr(true);
    if (out_) std::fflush(out_);
    if (ownsFile_ && out_) std::fclose(out_);
    out_ = nullptr;
    ownsFile_ = false;
}

void Trace::flush() {
    if (out_) std::fflush(out_);
}

void Trace::onEvent(const std::string& name, const engine::Payload& p) {
    std::string payload, json;
    switch (p.kind()) {
        case engine::Payload::Kind::None:
            break;
        case engine::Payload::Kind::Integer:
            payload = std::to_string(static_cast<long long>(p.asInteger()));
            json = payload;
            break;
        case engine::Payload::Kind::Text:
            payload = p.asText() ? p.asText() : "";
            json = jsonQuote(payload);
            break;
        case engine::Payload::Kind::Object:
            if (auto* record = dynamic_cast<LevelJsonData*>(p.asObject())) {
                payload = "level:" + std::to_string(record->getLevelId());
                json = "{\"level\":" + std::to_string(record->getLevelId()) +
                       ",\"totalScore\":" + std::to_string(record->getTotalScore()) + "}";
            } else {
                payload = "object";
                json = "\"object\"";
            }
            break;
    }
    if (out_) {
        std::fprintf(out_, "{\"frame\":%ld,\"event\":%s%s%s}\n", frame_, jsonQuote(name).c_str(),
                     json.empty() ? "" : ",\"payload\":", json.c_str());
    }
    // Looked up first: emplace would allocate a node for every event only to drop it.
    auto key = std::make_pair(name, std::move(payload));
    if (seen_.find(key) == seen_.end()) seen_.insert(std::move(key));
}

void Trace::onLog(const std::string& line) {
    if (out_) std::fprintf(out_, "{\"frame\":%ld,\"log\":%s}\n", frame_, jsonQuote(line).c_str());
}

void Trace::onTimelineEnd(const std::string& file, int start, int end) {
    if (out_)
        std::fprintf(out_, "{\"frame\":%ld,\"timeline\":%s,\"ended\":[%d,%d]}\n", frame_,
                     jsonQuote(file).c_str(), start, end);
}

void Trace::onAudio(const char* what, const std::string& file) {
    if (out_)
        std::fprintf(out_, "{\"frame\":%ld,\"audio\":%s,\"file\":%s}\n", frame_, jsonQuote(what).c_str(),
                     jsonQuote(file).c_str());
}

bool Trace::hasEvent(const std::string& name, const std::string* payload) const {
    if (payload) return seen_.count({name, *payload}) != 0;
    const auto first = seen_.lower_bound({name, std::string()});
    return first != seen_.end() && first->first == name;
}
