#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Action.h"

namespace engine::ui {

// What a scene file's timeline holds, as read (see SceneReader).
struct TimelineData {
    enum class Property { Position, Scale, Rotation, Opacity, Visible };
    enum class Easing { Linear, In, Out, InOut };
    struct Key {
        int frame = 0;
        float v[2] = {0, 0};             // x, y for position and scale; v[0] otherwise
        Easing easing = Easing::Linear;  // from this key to the next
    };
    struct Track {
        std::string node;
        Property property = Property::Position;
        std::vector<Key> keys;  // frames strictly increasing
    };
    struct Animation {
        std::string name;
        int start = 0, end = 0;
    };
    float fps = 60;
    int duration = 0;  // last frame
    std::vector<Animation> animations;
    std::vector<Track> tracks;

    const Animation* findAnimation(const std::string& name) const;
};

// Plays a scene file's timeline on the node it runs on (the file's root node): each frame it applies the
// keys of the frame reached to the nodes they name, found by name in the target's subtree (the target
// itself included). Frames advance at the file's rate; nothing plays until a range is given. When the
// play reaches the last frame of its range, the last-frame call-back, then the end-of-range call-back and
// then the range observer are each called once per range end, also when one long step passes several
// frames; a range played once then holds its last frame, a looping one starts over.
class ActionTimeline : public Action {
public:
    // An empty timeline when `data` is null.
    static ActionTimeline* create(std::shared_ptr<const TimelineData> data, const std::string& file);
    ~ActionTimeline() override;

    // Plays frames start to end once or looping, from start. Frames below 0 count as 0, an end before the
    // start as the start; a range may pass the last frame of the file (the last keys then hold).
    void gotoFrameAndPlay(int start, int end, bool loop);
    // From start to the last frame.
    void gotoFrameAndPlay(int start, bool loop);
    void gotoFrameAndPause(int frame);
    // A named animation's range; false (nothing changes) for an unknown name.
    bool play(const std::string& animationName, bool loop);
    void pause() { playing_ = false; }
    void resume() { playing_ = startFrame_ <= endFrame_; }
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }

    int getCurrentFrame() const { return currentFrame_; }
    int getStartFrame() const { return startFrame_; }
    int getEndFrame() const { return endFrame_; }
    int getDuration() const { return data_ ? data_->duration : 0; }
    float getTimeSpeed() const { return speed_; }
    void setTimeSpeed(float speed) { speed_ = speed < 0 ? 0 : speed; }
    bool IsAnimationInfoExists(const std::string& name) const;
    size_t getTracksCount() const { return data_->tracks.size(); }
    const std::string& getFile() const { return file_; }

    void setLastFrameCallFunc(std::function<void()> callback) { lastFrameCallback_ = std::move(callback); }
    void clearLastFrameCallFunc() { lastFrameCallback_ = nullptr; }
    void setAnimationEndCallFunc(std::function<void()> callback) { rangeEndCallback_ = std::move(callback); }
    void clearAnimationEndCallFunc() { rangeEndCallback_ = nullptr; }

    // One process-wide observer of every range end of every timeline (the runner's trace).
    using RangeObserver = std::function<void(const std::string& file, int start, int end)>;
    static void setRangeEndObserver(RangeObserver observer);

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }  // a timeline stays on its node to be played again
    void stop() override;

private:
    ActionTimeline() = default;
    void bindNodes();
    void releaseNodes();
    void applyFrame(int frame);
    void rangeEnded();

    std::shared_ptr<const TimelineData> data_;
    std::string file_;
    std::vector<Node*> trackNodes_;  // per track, retained; null when the name is not found
    std::vector<size_t> nextKeys_;   // per track, the first key after the frame applied last
    int startFrame_ = 0, endFrame_ = -1, currentFrame_ = 0;
    double position_ = 0;  // frames since startFrame_
    bool loop_ = false;
    bool playing_ = false;
    unsigned generation_ = 0;  // counts plays, so a step sees a call-back that replays
    float speed_ = 1;
    std::function<void()> lastFrameCallback_;
    std::function<void()> rangeEndCallback_;
};

}  // namespace engine::ui
