#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class SkeletonData;

// A node that draws one atlas region (its skin's, or the playing animation's) transformed by the keys of
// the animation on track 0. Made from a skeleton JSON and its atlas; a file that is missing or broken
// gives one log line and a node that draws nothing.
class SkeletonNode : public Node {
public:
    static SkeletonNode* createWithFiles(const std::string& jsonFile, const std::string& atlasFile,
                                         float scale = 1.0f);
    ~SkeletonNode() override;

    bool isValid() const;
    // Returns false (and keeps the current skin) when the skeleton has no such skin.
    bool setSkin(const std::string& name);
    const std::string& getSkin() const;

    // Track 0 only; other track numbers are accepted and ignored. Returns false for an unknown name.
    // setAnimation starts at once and empties the queue. A finished animation holds its last pose.
    bool setAnimation(int track, const std::string& name, bool loop);
    // Queued behind the current animation: it starts `delay` seconds after the current one ends (a looping
    // one ends at the end of its loop in progress), or after `delay` from now on an empty track.
    bool addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    // Switching from `from` to `to` blends the pose over `duration` seconds; 0 removes the mix. A name the
    // skeleton does not have is ignored (it can never play).
    void setMix(const std::string& from, const std::string& to, float duration);
    void clearTracks();
    // Name of the animation playing on track 0, "" for none.
    std::string getCurrentAnimation() const;
    float getAnimationTime() const;

    // Called when a non-looping animation ends (and at the end of each loop of a looping one).
    std::function<void(const std::string& animation)> onComplete;
    // Called for every event key passed: its name and string value.
    std::function<void(const std::string& name, const std::string& value)> onEvent;

    // Advances the animation. Once per frame of the director for every node that has something to play; a
    // node whose track has ended or is empty, with nothing queued, takes no step until it is given one.
    void advance(float dt);
    // Tests: off, every node that plays takes every step of the director (none coasts; SkeletonNode.cpp).
    static void setCoasting(bool on);
    void draw(Renderer* renderer, const Affine& world, float opacity) override;

    SkeletonNode();

private:
    struct Impl;
    class Stepper;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
