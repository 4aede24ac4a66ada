#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "MoveFinder.h"
#include "engine/scene/Node.h"

class GUISystem;
class InputSystem;
namespace engine {
class TouchListener;
}

// A nudge for a stuck player: after kIdleSeconds without a touch, while board touches are on and the
// board is still, the two pieces of the greedy move pulse gently until the next touch begins, touches go
// off or the board moves; then they are back at their normal scale. It only scales the two pieces'
// nodes: it posts no event, draws on no random source and changes nothing the rules read.
class IdleHint : public engine::Node {
public:
    static constexpr float kIdleSeconds = 5.0f;
    static constexpr float kPulseSeconds = 1.2f;  // one swell and back
    static constexpr float kPulseScale = 1.12f;   // at the top of the swell, times the normal scale
    // Settings-store key, bool, default true: false turns the hint off for the player.
    static constexpr const char* kSettingKey = "IDLEHINT";

    // Whether the game scene makes a hint at all in this run: off until the runner allows it (it does in
    // a window, and headless only with --hint).
    static void setAllowed(bool allowed);
    static bool isAllowed();

    static IdleHint* create(InputSystem* input, GUISystem* gui);
    bool init() override;
    ~IdleHint() override;

    // One frame, after the systems have run (the render system resets idle pieces to their normal scale).
    void tick(float dt);

    bool isShowing() const { return first_ != -1; }
    int64_t firstPiece() const { return first_; }    // the dragged piece of the hinted swap; -1 for none
    int64_t secondPiece() const { return second_; }  // the piece it is dragged onto

private:
    bool quiet() const;
    void show();
    void stop();
    void scalePieces(float factor);

    InputSystem* input_ = nullptr;
    GUISystem* gui_ = nullptr;
    engine::TouchListener* listener_ = nullptr;
    float idle_ = 0;         // seconds of quiet so far
    bool searched_ = false;  // this quiet spell has been searched (maybe in vain)
    float phase_ = 0;        // seconds into the pulse
    int64_t first_ = -1, second_ = -1;
    int row1_ = 0, col1_ = 0, row2_ = 0, col2_ = 0;  // where the hinted pair stood
    std::map<std::string, int> removed_;             // "removeSingleObject" per key since the level began
    MoveFinder finder_;
};
