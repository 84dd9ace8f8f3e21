// Frame statistics: once per second of game time, publishes in `fps` how
// many physics steps ran during that second. The count is taken per physics
// step (FixedUpdate) and the timer loses the step's length each time, in
// 32-bit floats; the overshoot past the second is dropped. One object
// "GameStats" per process, made by Init() and surviving scene loads.
// Main thread only, but for `fps`: scripts read and write it from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/behaviour.h"

namespace rovane::services {

class GameStats : public engine::Behaviour {
  public:
    static constexpr const char* OBJECT_NAME = "GameStats";

    // The last published count; 0 until the first second has passed. Any
    // thread (scripts may overwrite it from their own threads).
    static std::atomic<float> fps;

    // Creates the statistics object unless an active object named
    // "GameStats" exists (with or without the behaviour).
    static void Init();
    // Registers the component type, so that scenes may hold one.
    static void RegisterType();

    void FixedUpdate() override;

  private:
    int32_t _frames = 0;
    float _timer = 1;
};

}  // namespace rovane::services
