// The behaviour on the scene object "Assets" that drives the process-wide
// asset loader: its per-frame update finishes asynchronous loads and unloads
// what nobody references. Created by Assets::Initialize. Main thread only.
#pragma once

#include "engine/core/behaviour.h"

namespace rovane::assets {

class AssetsBehaviour : public engine::Behaviour {
  public:
    void Update() override;
};

}  // namespace rovane::assets
