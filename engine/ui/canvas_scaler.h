// The scaler of a canvas: the reference resolution the UI was laid out for,
// which layout behaviours compare with the canvas's actual size. Main thread
// only.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/math/vector2.h"

namespace rovane::engine {

class CanvasScaler : public Behaviour {
  public:
    Vector2 referenceResolution{800, 600};
};

}  // namespace rovane::engine
