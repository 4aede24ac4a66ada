#pragma once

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
// Builds level N's board and starts it, as the level start of the screen flow does.
void startLevelDirectly(int level);
// Takes the game down in order: systems, entities, scene.
void shutdownGame();
