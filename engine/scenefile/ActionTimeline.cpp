#include "engine/scenefile/ActionTimeline.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine::ui {

namespace {
ActionTimeline::RangeObserver& rangeObserver() {
    static ActionTimeline::RangeObserver observer;
    return observer;
}

float ease(TimelineData::Easing easing, float t) {
    switch (easing) {
        case TimelineData::Easing::In:
            return t * t;
        case TimelineData::Easing::Out:
            return t * (2 - t);
        case TimelineData::Easing::InOut:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case TimelineData::Easing::Linear:
            break;
    }
    return t;
}

// Frame positions within a hair of a whole frame count as that frame, so that 60 steps of 1/60 s at
// 60 frames per second reach frame 60 and not 59.999.
constexpr double kFrameSlack = 1e-6;
}  // namespace

const TimelineData::Animation* TimelineData::findAnimation(const std::string& name) const {
    for (const Animation& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

ActionTimeline* ActionTimeline::create(std::shared_ptr<const TimelineData> data, const std::string& file) {
    auto* t = new ActionTimeline();
    t->data_ = data ? std::move(data) : std::make_shared<TimelineData>();
    t->file_ = file;
    t->autorelease();
    return t;
}

ActionTimeline::~ActionTimeline() {
    releaseNodes();
}

void ActionTimeline::setRangeEndObserver(RangeObserver observer) {
    rangeObserver() = std::move(observer);
}

bool ActionTimeline::IsAnimationInfoExists(const std::string& name) const {
    return data_->findAnimation(name) != nullptr;
}

void ActionTimeline::gotoFrameAndPlay(int start, int end, bool loop) {
    // Not held to the duration: a range plays its frames' time even where the file has no keys, so the
    // game's timing does not hang on how long the art made the animation.
    startFrame_ = std::max(start, 0);
    endFrame_ = std::max(end, startFrame_);
    loop_ = loop;
    position_ = 0;
    currentFrame_ = startFrame_;
    playing_ = true;
    ++generation_;
    applyFrame(currentFrame_);
}

void ActionTimeline::gotoFrameAndPlay(int start, bool loop) {
    gotoFrameAndPlay(start, data_->duration, loop);
}

void ActionTimeline::gotoFrameAndPause(int frame) {
    currentFrame_ = std::max(frame, 0);
    playing_ = false;
    ++generation_;
    applyFrame(currentFrame_);
}

bool ActionTimeline::play(const std::string& animationName, bool loop) {
    const TimelineData::Animation* a = data_->findAnimation(animationName);
    if (!a) return false;
    gotoFrameAndPlay(a->start, a->end, loop);
    return true;
}

void ActionTimeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    bindNodes();
    applyFrame(currentFrame_);
}

void ActionTimeline::stop() {
    releaseNodes();
    Action::stop();
}

void ActionTimeline::bindNodes() {
    releaseNodes();
    trackNodes_.assign(data_->tracks.size(), nullptr);
    nextKeys_.assign(data_->tracks.size(), 0);
    if (!target_) return;
    for (size_t i = 0; i < data_->tracks.size(); ++i) {
        const std::string& name = data_->tracks[i].node;
        Node* n = target_->getName() == name ? target_ : target_->findDescendantByName(name);
        // The target is kept alive by the action manager; held descendants stay valid even when the game
        // takes them out of the tree.
        if (n && n != target_) n->retain();
        trackNodes_[i] = n;
    }
}

void ActionTimeline::releaseNodes() {
    for (Node* n : trackNodes_)
        if (n && n != target_) n->release();
    trackNodes_.clear();
}

void ActionTimeline::step(float dt) {
    if (!playing_ || dt <= 0) return;
    const int length = endFrame_ - startFrame_;
    position_ += static_cast<double>(dt) * data_->fps * speed_;
    // Each pass is one range end: a long step that passes the end of a looping range several times
    // reports each time, a range of no length at most once per step.
    while (playing_ && position_ + kFrameSlack >= length) {
        currentFrame_ = endFrame_;
        applyFrame(currentFrame_);
        if (!loop_) {
            position_ = length;
            playing_ = false;
        } else {
            position_ -= length;
        }
        const unsigned generation = generation_;
        rangeEnded();
        if (generation != generation_) return;  // a call-back started another play
        if (length == 0) return;
    }
    if (!playing_) return;
    int frame = startFrame_ + static_cast<int>(std::floor(position_ + kFrameSlack));
    frame = std::min(frame, endFrame_);
    if (frame != currentFrame_) {
        currentFrame_ = frame;
        applyFrame(currentFrame_);
    }
}

void ActionTimeline::rangeEnded() {
    RefPtr<ActionTimeline> self(this);
    const int start = startFrame_, end = endFrame_;
    if (lastFrameCallback_) {
        std::function<void()> callback = lastFrameCallback_;
        callback();
    }
    if (rangeEndCallback_) {
        std::function<void()> callback = rangeEndCallback_;
        callback();
    }
    if (rangeObserver()) rangeObserver()(file_, start, end);
}

void ActionTimeline::applyFrame(int frame) {
    if (!target_ || trackNodes_.size() != data_->tracks.size()) return;
    for (size_t i = 0; i < data_->tracks.size(); ++i) {
        Node* n = trackNodes_[i];
        const TimelineData::Track& track = data_->tracks[i];
        if (!n || track.keys.empty()) continue;
        // The last key at or before the frame, and the one after it: most frames are in the last frame's
        // pair of keys or the next, the others are searched for.
        const auto& keys = track.keys;
        auto holds = [&keys, frame](size_t after) {
            return after <= keys.size() && (after == 0 || keys[after - 1].frame <= frame) &&
                   (after == keys.size() || frame < keys[after].frame);
        };
        size_t& after = nextKeys_[i];
        if (holds(after)) {
            // the same pair as last time
        } else if (holds(after + 1)) {
            ++after;
        } else {
            after = static_cast<size_t>(
                std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](int f, const TimelineData::Key& k) { return f < k.frame; }) -
                keys.begin());
        }
        auto next = keys.begin() + static_cast<std::ptrdiff_t>(after);
        const TimelineData::Key& a = next == track.keys.begin() ? *next : *(next - 1);
        const TimelineData::Key& b = next == track.keys.end() ? a : *next;
        float t = 0;
        if (b.frame > a.frame && frame > a.frame)
            t = ease(a.easing, static_cast<float>(frame - a.frame) / static_cast<float>(b.frame - a.frame));
        auto mix = [t](float x, float y) { return x + (y - x) * t; };
        switch (track.property) {
            case TimelineData::Property::Position:
                n->setPosition(mix(a.v[0], b.v[0]), mix(a.v[1], b.v[1]));
                break;
            case TimelineData::Property::Scale:
                n->setScale(mix(a.v[0], b.v[0]), mix(a.v[1], b.v[1]));
                break;
            case TimelineData::Property::Rotation:
                n->setRotation(mix(a.v[0], b.v[0]));
                break;
            case TimelineData::Property::Opacity: {
                float o = std::round(mix(a.v[0], b.v[0]));
                n->setOpacity(static_cast<uint8_t>(std::min(std::max(o, 0.0f), 255.0f)));
                break;
            }
            case TimelineData::Property::Visible:
                // A switch, not a blend: the earlier key holds until the next one.
                n->setVisible((frame >= b.frame ? b : a).v[0] != 0);
                break;
        }
    }
}

}  // namespace engine::ui
