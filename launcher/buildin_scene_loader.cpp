#include "launcher/buildin_scene_loader.h"

#include <stdexcept>

#include "engine/core/engine.h"

namespace rovane::launcher {

void BuildinSceneLoader::Load(int sceneIndex) {
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) throw std::logic_error("BuildinSceneLoader.Load needs a running engine");
    engine->sceneManager().LoadSceneAsync(sceneIndex, engine::LoadSceneMode::Single);
}

}  // namespace rovane::launcher
