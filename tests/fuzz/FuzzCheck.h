// What a fuzz target checks beyond the sanitizers: a documented promise of
// the code under test.  A broken promise aborts, so that libFuzzer keeps
// the input and the replay test fails on it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                    \
    do {                                                                               \
        if (!(condition)) {                                                            \
            std::fprintf(stderr, "%s:%d: broken promise: %s\n", __FILE__, __LINE__, what); \
            std::abort();                                                              \
        }                                                                              \
    } while (false)
