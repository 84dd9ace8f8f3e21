// An RGBA colour with float channels 0..1 (text and image colours of the UI
// model, stored fields). A plain value; any thread.
#pragma once

namespace rovane::engine {

struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace rovane::engine
