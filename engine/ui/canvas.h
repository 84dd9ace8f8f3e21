// The root of a tree of UI objects: renderers draw canvases in ascending
// sortingOrder (then in scene order). Main thread only.
#pragma once

#include "engine/core/behaviour.h"

namespace rovane::engine {

class Canvas : public Behaviour {
  public:
    int sortingOrder = 0;
};

}  // namespace rovane::engine
