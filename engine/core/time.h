// Static accessors of the current engine's time, in 32-bit floats as an
// engine gives them. All read 0 when no engine exists. Main thread.
//   time()                 game time in seconds at the start of this frame
//                          (inside FixedUpdate: the time of the physics step)
//   deltaTime()            seconds since the last frame (capped by the engine's
//                          maximumDeltaTime); inside FixedUpdate: fixedDeltaTime
//   fixedDeltaTime()       physics step length (settable)
//   fixedTime()            game time of the latest physics step
//   realtimeSinceStartup() real seconds since the engine was created
//   timeSinceLevelLoad()   game seconds since the latest scene load finished
//   frameCount()           frames started so far
#pragma once

namespace rovane::engine {

class Time {
  public:
    static float time();
    static double timeAsDouble();
    static float deltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float fixedTime();
    static float realtimeSinceStartup();
    static float timeSinceLevelLoad();
    static int frameCount();
};

}  // namespace rovane::engine
