#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Types.h"

namespace engine {

class Application;
class Renderer;
class View;

// What the frame loop needs from the machine it runs on: devices, input, time and pacing. A runner
// drives every kind of run with one loop:
//
//   init; app.onLaunch; openWindow(view);
//   runFrames(frame: beginFrame(app, dt); Director::step(dt); endFrame(), finished: close);
//
// A recording or a replay (engine/runtime/InputRecord.h) wraps the platform of the run, so the loop
// stays the same.
class Platform {
public:
    virtual ~Platform() = default;

    // Starts the devices and chooses the audio backend (silent when there is no sound device). False,
    // with one log line, when the platform cannot run at all (no display).
    virtual bool init() = 0;
    // Shows the view that the game set up (nullptr: none): a window of its frame size times its zoom,
    // whose renderer becomes the director's. True without doing anything where nothing is shown.
    virtual bool openWindow(const View* view) = 0;
    // Handles the input that came in since the last frame (touches, life-cycle calls), waits while the
    // application is in the background, and gives the time step of the next frame. False once the
    // window is closed: no more frames.
    virtual bool beginFrame(Application& app, float& dt) = 0;
    // After the frame's step: keeps the pace of the frames.
    virtual void endFrame() = 0;
    // Takes the devices down; the director draws nothing afterwards.
    virtual void close() = 0;
    // True when the run lasts until the player closes the window, not until its script ends.
    virtual bool runsUntilClosed() const = 0;
    // True when the game's clock is the wall clock; false when it is virtual time (the seed plus the
    // steps), as in every run that must come out the same again.
    virtual bool usesWallClock() const { return runsUntilClosed(); }
    // True when the steps are measured time (a window), so that a run of S seconds is a sum of steps,
    // not a number of frames.
    virtual bool measuresSteps() const { return runsUntilClosed(); }
    // Off: the player's touches and life-cycle input are dropped (a replay feeds its own); closing the
    // window still ends the run.
    virtual void setLiveInput(bool) {}
    // True once something the platform writes for the run (a recording) could not be written whole; the
    // run then ends with status 1.
    virtual bool lostOutput() const { return false; }
    // Runs the frame loop: `frame` until it returns false, then `finished`. Here the loop runs at once and
    // this returns after `finished`; a browser page cannot block, so its platform hands each frame to
    // the page's animation frame and returns before the first one.
    virtual void runFrames(const std::function<bool()>& frame, const std::function<void()>& finished) {
        while (frame()) {
        }
        finished();
    }
};

// The platform of a run: a window (measured time; nullptr, when this build has no window support), or
// headless (fixed steps of 1/60 s, no devices, silent audio). In the browser both are the page: headless
// there is the page with fixed steps and virtual time, as a run to compare with a native one needs.
std::unique_ptr<Platform> createWindowPlatform();
std::unique_ptr<Platform> createHeadlessPlatform();

// Tells the player why the game will not start, in a message box where this build has a window (the
// line is also on standard error); nothing where it has none.
void showErrorBox(const std::string& text);

// Draws frames into memory for pictures of a headless run. nullptr when this build cannot draw
// (then with no log line; see canDrawOffscreen) or when the frame cannot be made (with one log line).
std::unique_ptr<Renderer> createOffscreenRenderer(int width, int height, const Size& design);
bool canDrawOffscreen();

}  // namespace engine
