// The virtual display of the window benchmarks, started at the first use and
// kept for the whole run together with the video system opened on it: the X
// server resets when its last client goes, and a benchmark that starts while
// it resets finds no display. Header-only; the benchmark's thread.
#pragma once

#include <SDL.h>

#include <stdexcept>

#include "tests/support/virtual_display.h"

namespace rovane::bench {

inline void KeepDisplay(int width, int height) {
    struct Kept {
        rovane::test_support::VirtualDisplay display;
        Kept(int width, int height) : display(width, height) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
        }
        ~Kept() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    };
    static Kept kept(width, height);
}

}  // namespace rovane::bench
