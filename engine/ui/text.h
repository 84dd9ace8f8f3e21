// A text label of the UI model: what renderers draw for the object. A
// behaviour so that it can be disabled (a disabled label is not drawn).
// Main thread only.
#pragma once

#include <string>

#include "engine/behaviour.h"
#include "engine/color.h"

namespace engine {

class Text : public Behaviour {
public:
    std::string text;
    int fontSize = 14;
    Color color;
};

}  // namespace engine
