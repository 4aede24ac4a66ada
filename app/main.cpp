#include <cstdio>
#include <string>

#include "GameRunner.h"
#include "Options.h"

int main(int argc, char** argv) {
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
            std::fprintf(stderr, "vantrel: check-assets is not available in this build\n");
            return 2;
        case Options::Mode::Sim:
            std::fprintf(stderr, "vantrel: sim is not available in this build\n");
            return 2;
        case Options::Mode::Play:
            break;
    }
    return opts.headless ? runHeadless(opts) : runWindow(opts);
}
