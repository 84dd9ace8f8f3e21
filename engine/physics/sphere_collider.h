// A sphere-shaped collider of `radius` around `center`; the radius is scaled
// by the largest component of the object's world scale (a sphere stays a
// sphere). Main thread only.
#pragma once

#include "engine/physics/collider.h"

namespace rovane::engine {

class SphereCollider final : public Collider {
  public:
    float radius = 0.5f;
};

}  // namespace rovane::engine
