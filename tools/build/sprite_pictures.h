// The pictures of the sample game and of the project template, drawn by code
// (filled circles and rectangles on a transparent picture) and returned as
// PNG file bytes: the content builds put them into the content projects, so
// that nothing binary lives in the sources. The same call gives the same
// bytes. Pure functions; any thread.
#pragma once

#include <string>

namespace rovane::tools {

struct SpritePictures {
    // Coin Run: the runner (a round red character with eyes, facing right),
    // a gold coin, the goal's flag on its pole (twice as high as wide) and a
    // cloud (twice as wide as high).
    static std::string Runner();
    static std::string Coin();
    static std::string Goal();
    static std::string Cloud();
    // The template's player: a round blue character with eyes.
    static std::string Player();
};

}  // namespace rovane::tools
