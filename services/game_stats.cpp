#include "services/game_stats.h"

#include "engine/core/field_table.h"
#include "engine/core/time.h"
#include "engine/scene/scene_object.h"

namespace rovane::services {

std::atomic<float> GameStats::fps{0};

void GameStats::Init() {
    if (engine::SceneObject::Find(OBJECT_NAME) != nullptr) return;
    engine::SceneObject* object = engine::SceneObject::Create(OBJECT_NAME);
    object->AddComponent<GameStats>();
    object->DontDestroyOnLoad();
}

void GameStats::RegisterType() {
    engine::RegisterComponentType<GameStats>("GameStats");
}

void GameStats::FixedUpdate() {
    ++_frames;
    // Inside a physics step the frame's delta is the step's length.
    _timer -= engine::Time::deltaTime();
    // With steps of 0.3 the timer goes 0.7, 0.4, 0.1, -0.2, so 4 is published. The negated test
    // also lets a NaN timer reset.
    if (!(_timer > 0)) {
        fps = static_cast<float>(_frames);
        _frames = 0;
        _timer = 1;
    }
}

}  // namespace rovane::services
