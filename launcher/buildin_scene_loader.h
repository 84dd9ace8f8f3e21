// BuildinSceneLoader: a behaviour with one operation, loading a scene that is
// built into the app by its build index, asynchronously and replacing the
// current scenes (for buttons and scripts of the built-in scenes). Owned by
// its scene object; main thread only.
#pragma once

#include "engine/core/behaviour.h"

namespace rovane::launcher {

class BuildinSceneLoader final : public engine::Behaviour {
  public:
    // Throws std::invalid_argument when no built-in scene has that index.
    void Load(int sceneIndex);
};

}  // namespace rovane::launcher
