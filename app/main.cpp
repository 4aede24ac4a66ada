#include <cstdio>
#include <string>

#include "CheckAssets.h"
#include "GameRunner.h"
#include "Options.h"
#include "Sim.h"

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "sim" && std::string(argv[2]) == "merge")
        return runSimMerge(argc - 3, argv + 3);
    Options opts;
    std::string error;
    if (!parseOptions(argc, argv, opts, error)) {
        std::fprintf(stderr, "vantrel: %s\n%s", error.c_str(), usageText());
        return 2;
    }
    switch (opts.mode) {
        case Options::Mode::Help:
            std::printf("%s", usageText());
            return 0;
        case Options::Mode::CheckAssets:
            return runCheckAssets(opts.checkDir.empty() ? defaultAssetDir() : opts.checkDir);
        case Options::Mode::Sim:
            return runSim(opts);
        case Options::Mode::Play:
            break;
    }
    if (!opts.headless && !opts.screenshot.empty()) {
        std::fprintf(stderr, "vantrel: --screenshot draws offscreen and needs --headless\n");
        return 2;
    }
    return opts.headless ? runHeadless(opts) : runWindow(opts);
}
