/*
 * Forwards each call to the engine that Engine::Current() returns at that moment, so nothing is
 * cached here. Without an engine the reads give 0 and SetFixedDeltaTime() does nothing.
 */
#include "engine/core/time.h"

#include "engine/core/engine.h"

namespace rovane::engine {

float Time::time() {
    // A float has 24 significant bits: around 100000 seconds, neighbouring values lie about 0.008
    // seconds apart. Code that needs finer differences late in a long run should use
    // timeAsDouble().
    return static_cast<float>(timeAsDouble());
}

double Time::timeAsDouble() {
    const Engine* engine = Engine::Current();
    return engine != nullptr ? engine->gameTime() : 0.0;
}

float Time::deltaTime() {
    const Engine* engine = Engine::Current();
    return engine != nullptr ? static_cast<float>(engine->deltaTime()) : 0.0f;
}

float Time::fixedDeltaTime() {
    const Engine* engine = Engine::Current();
    return engine != nullptr ? engine->fixedDeltaTime : 0.0f;
}

void Time::SetFixedDeltaTime(float seconds) {
    if (Engine* engine = Engine::Current()) engine->fixedDeltaTime = seconds;
}

float Time::fixedTime() {
    const Engine* engine = Engine::Current();
    return engine != nullptr ? static_cast<float>(engine->fixedTime()) : 0.0f;
}

float Time::realtimeSinceStartup() {
    const Engine* engine = Engine::Current();
    return engine != nullptr ? static_cast<float>(engine->realtimeSinceStartup()) : 0.0f;
}

float Time::timeSinceLevelLoad() {
    const Engine* engine = Engine::Current();
    return engine != nullptr ? static_cast<float>(engine->timeSinceLevelLoad()) : 0.0f;
}

int Time::frameCount() {
    const Engine* engine = Engine::Current();
    return engine != nullptr ? static_cast<int>(engine->frameCount()) : 0;
}

}  // namespace rovane::engine
