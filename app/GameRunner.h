#pragma once

#include <functional>

#include "Options.h"

// Runs the game headless (fixed step, virtual clock) for the given options; returns the exit code.
int runHeadless(const Options& opts);
// Runs the game in a window; returns the exit code.
int runWindow(const Options& opts);
// Prepares the process-wide engine services for a run (asset root, settings, random, clock).
void prepareEngine(const Options& opts, bool virtualTime);
class GUISystem;
// The screen-flow layer of the running game scene, or null.
GUISystem* runningGUISystem();
// Builds level N's board and starts it without the screens: no HUD or dialogs; board touches are on.
void startLevelDirectly(int level);
// --level N: leaves the start screen and posts "game_play" with level N's record, as the start dialog's
// play button does. False (the loader logs why) when the level's record cannot be read.
bool startLevelThroughFlow(int level);
// Takes the game down in order: systems, entities, scene.
void shutdownGame();
// Called after each frame's step of runHeadless and runWindow, with the frame's number; the run ends when
// it returns false. The simulator's calibration replays recordings through it. Empty: none.
void setFrameHook(std::function<bool(long frame)> hook);
