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
    bool setAnimation(int track, const std::string& name, bool loop);
    bool addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    void setMix(const std::string& from, const std::string& to, float duration);
    void clearTracks();
    // Name of the animation playing on track 0, "" for none.
    std::string getCurrentAnimation() const;
    float getAnimationTime() const;

    // Called when a non-looping animation ends (and at the end of each loop of a looping one).
    std::function<void(const std::string& animation)> onComplete;
    // Called for every event key passed: its name and string value.
    std::function<void(const std::string& name, const std::string& value)> onEvent;

    // Advances the animation; the director calls this once per frame for every skeleton node.
    void advance(float dt);
    void draw(Renderer* renderer, const Affine& world, float opacity) override;

    SkeletonNode();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int animatorId_ = 0;
};

}  // namespace engine
