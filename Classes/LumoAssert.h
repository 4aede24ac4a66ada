#pragma once

#include <cstdio>
#include <cstdlib>

// A programming error in the entity store: always checked, in every build.
#define LUMO_ASSERT(cond, message)                                               \
    do {                                                                         \
        if (!(cond)) {                                                           \
            std::fprintf(stderr, "Assertion failed: %s (%s)\n", message, #cond); \
            std::abort();                                                        \
        }                                                                        \
    } while (0)
