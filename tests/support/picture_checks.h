// Checks of pictures by what they must show, for the window view's tests:
// colours within a tolerance, runs of one colour along a row (a progress
// fill), and the "ink" of a region, the pixels that stand out from its
// paper (a text's letters). Header-only; pure functions.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "engine/ui/rgba_image.h"

namespace rovane::engine {
// For test messages (found by argument-dependent lookup).
inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace rovane::engine

namespace rovane::test_support {

// The largest difference of one colour channel (alpha left out).
inline int Distance(engine::Rgba a, engine::Rgba b) {
    return std::max(
        {std::abs(int(a.r) - int(b.r)), std::abs(int(a.g) - int(b.g)), std::abs(int(a.b) - int(b.b))});
}

inline bool Close(engine::Rgba a, engine::Rgba b, int tolerance = 2) {
    return Distance(a, b) <= tolerance;
}

// `back` with `front` blended over it by `front`'s alpha.
inline engine::Rgba Over(engine::Rgba back, engine::Rgba front) {
    auto mix = [&](int b, int f) {
        return static_cast<uint8_t>((b * (255 - front.a) + f * front.a + 127) / 255);
    };
    return {mix(back.r, front.r), mix(back.g, front.g), mix(back.b, front.b), 255};
}

// How many pixels of row `y`, from `x` rightwards, have `colour`.
inline int RunLength(const engine::RgbaImage& image, int x, int y, engine::Rgba colour, int tolerance = 2) {
    int length = 0;
    while (x + length < image.width() && Close(image.At(x + length, y), colour, tolerance)) ++length;
    return length;
}

struct Box {
    int left = 0;
    int top = 0;
    int right = -1;  // inclusive
    int bottom = -1;
    int pixels = 0;
    bool empty() const { return pixels == 0; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    double centreX() const { return (left + right) / 2.0; }
    double centreY() const { return (top + bottom) / 2.0; }
};

inline std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "box(" << box.left << ", " << box.top << " .. " << box.right << ", " << box.bottom << "; "
               << box.pixels << " pixels)";
}

// The pixels of [x0, x1) x [y0, y1) (clamped to the picture) that differ from
// `paper` by more than `threshold` in some channel, and their bounding box.
inline Box Ink(const engine::RgbaImage& image, int x0, int y0, int x1, int y1, engine::Rgba paper,
               int threshold = 60) {
    Box box;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image.width());
    y1 = std::min(y1, image.height());
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (Distance(image.At(x, y), paper) <= threshold) continue;
            if (box.pixels == 0) {
                box.left = box.right = x;
                box.top = box.bottom = y;
            }
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            ++box.pixels;
        }
    }
    return box;
}

}  // namespace rovane::test_support
