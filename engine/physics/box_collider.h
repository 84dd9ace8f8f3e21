// A box-shaped collider: `size` along the object's local axes, centred on
// `center`, scaled and rotated with the object. Main thread only.
#pragma once

#include "engine/physics/collider.h"

namespace rovane::engine {

class BoxCollider final : public Collider {
  public:
    Vector3 size = Vector3::one();
};

}  // namespace rovane::engine
