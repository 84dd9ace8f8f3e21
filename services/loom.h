// The main-thread dispatcher: code on any thread hands work to the engine's
// main thread, at the next frame or after a delay in game time, and runs work
// on the engine's thread pool with a cap on how many such items run at once.
// One dispatcher per process: a behaviour on its own scene object "Loom"
// that survives scene loads, made by Initialize() on first use or placed in a
// scene (it announces itself when it wakes).
//
// Threads: QueueOnMainThread and RunAsync may be called from any thread; the
// two queues have a lock each, and no lock is held while an action runs.
// Initialize() and Current() create the dispatcher only on the main thread;
// called elsewhere, the creation is posted to the engine's main-thread queue.
// Everything else is main-thread work. Each queued item runs once; what an
// action throws is logged and the rest of the frame's items still run. Off the main thread "game time now" is
// the game time of the frame in which the dispatcher last stepped.
#pragma once

#include <any>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/behaviour.h"

namespace rovane::services {

class Loom : public engine::Behaviour {
  public:
    using Action = std::function<void(const std::any& param)>;

    struct DelayedQueueItem {
        float time = 0;  // game time at which the item is due
        Action action;
        std::any param;
    };
    struct NoDelayedQueueItem {
        Action action;
        std::any param;
    };

    // Cap on RunAsync items running at the same time.
    static std::atomic<int32_t> maxThreads;
    // RunAsync items not finished yet; changed only by atomic steps.
    static std::atomic<int32_t> numThreads;
    // A dispatcher has been created or has announced itself; never reset.
    static std::atomic<bool> initialized;

    // Initialize(), then the dispatcher (null when none).
    static Loom* Current();
    // Creates the dispatcher when none was ever made and an engine runs.
    static void Initialize();

    // Queues action(param) for the next frame on the main thread. Throws
    // std::invalid_argument naming "action" for an empty action.
    static void QueueOnMainThread(Action action, std::any param);
    // The same after `time` seconds of game time (0: the next frame; a
    // negative delay is due at once and runs in the next frame's delayed part).
    static void QueueOnMainThread(Action action, std::any param, float time);

    // Runs `action` on the engine's thread pool once fewer than maxThreads
    // such items run; until then the caller blocks, re-checking every 100 ms.
    // What the action throws is swallowed. Throws std::invalid_argument for an
    // empty action and std::logic_error when no engine runs.
    static void RunAsync(std::function<void()> action);

    // The wait between checks of the cap; tests replace it. Null restores
    // the real sleep.
    using Sleep = std::function<void(std::chrono::milliseconds)>;
    static void SetSleep(Sleep sleep);
    static constexpr std::chrono::milliseconds WAIT_STEP{100};

    // Registers the component type, so that scenes may hold a dispatcher.
    static void RegisterType();

    // Items waiting in the queues (any thread).
    size_t PendingActions() const;
    size_t PendingDelayed() const;

    void Awake() override;
    void OnDisable() override;
    void Update() override;

  private:
    static void RunAction(const std::function<void()>& action);
    static void RunItem(const Action& action, const std::any& param);
    static std::shared_ptr<Loom> Locked();
    static bool OnMainThread();
    static float GameTimeNow(const Loom& loom);

    static std::mutex _currentLock;
    static std::weak_ptr<Loom> _current;

    mutable std::mutex _actionsLock;
    std::vector<NoDelayedQueueItem> _actions;
    std::atomic<size_t> _actionsCount{0};
    mutable std::mutex _delayedLock;
    std::vector<DelayedQueueItem> _delayed;
    std::atomic<size_t> _delayedCount{0};
    std::vector<DelayedQueueItem> _currentDelayed;
    std::vector<NoDelayedQueueItem> _currentActions;
    // The game time of the latest step, for queueing from other threads.
    std::atomic<float> _frameTime{0};
};

}  // namespace rovane::services
