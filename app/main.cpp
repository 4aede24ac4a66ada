/*
 * Parses the command line and hands control to the one mode asked for, whose return value becomes
 * the exit status. Usage mistakes go to standard error with status 2; help and version print to
 * standard output and return 0. Only play mode gets past the switch, to run headless or in a
 * window.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "CheckAssets.h"
#include "GameRunner.h"
#include "Options.h"
#include "Sim.h"
#include "SimCalibrate.h"

int main(int argc, char** argv) {
    Options opts;
    std::string error;
    if (!parseOptions(argc, argv, opts, error)) {
        // One line and where to look, not the whole usage over the mistake.
        const std::string topic = opts.helpTopic.empty() ? "" : " " + opts.helpTopic;
        // With the topic "sim" the hint reads "Try 'vantrel sim --help'."; with none, the leading
        // space goes too.
        std::fprintf(stderr, "vantrel: %s\nTry 'vantrel%s --help'.\n", error.c_str(), topic.c_str());
        return 2;
    }
    switch (opts.mode) {
        case Options::Mode::Help:
            std::printf("%s", helpText(opts.helpTopic).c_str());
            return 0;
        case Options::Mode::Version:
            std::printf("%s\n", versionLine().c_str());
            return 0;
        case Options::Mode::CheckAssets:
            return runCheckAssets(opts.checkDir.empty() ? defaultAssetDir() : opts.checkDir);
        case Options::Mode::SimMerge:
            return runSimMerge(opts);
        case Options::Mode::SimCalibrate:
            return runSimCalibrate(opts);
        case Options::Mode::Sim:
            return runSim(opts);
        case Options::Mode::Play:
            break;
    }
    // Checked after the switch, so it applies to play mode alone.
    if (!opts.headless && !opts.screenshot.empty()) {
        std::fprintf(stderr, "vantrel: --screenshot draws offscreen and needs --headless\n");
        return 2;
    }
    return opts.headless ? runHeadless(opts) : runWindow(opts);
}
