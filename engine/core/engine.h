// The engine instance: the app (or a test) creates one; at most one is live
// at a time and Engine::Current() names it. It owns the scenes (through the
// scene manager), time, the main-thread queue, timers, the thread pool, the
// routine scheduler, the application services, the preferences store, the
// game's saves, the input state and the Android bridge; it services the I/O sources it is given (not owned)
// and calls an optional renderer hook at the end of each frame.
//
// RunFrame() runs exactly one frame (the order is written down once, in
// engine.cpp). Run()/RunFor() loop at `targetFrameRate` and between frames
// wait in the I/O sources' Wait() (or on the main-thread queue when there is
// none) until the next frame or timer deadline, never spinning. With a
// ManualClock the loop jumps the clock to each deadline instead of waiting.
// The engine belongs to the thread that created it (the main thread); only
// the queue, timers, thread pool and Android messages accept other threads.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/behaviour_events.h"
#include "engine/core/behaviour_list.h"
#include "engine/core/clock.h"
#include "engine/core/io_source.h"
#include "engine/core/main_thread.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/thread_pool.h"
#include "engine/core/timers.h"
#include "engine/input/input.h"
#include "engine/platform/android_bridge.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "engine/scene/scene_manager.h"

namespace rovane::engine {

class Behaviour;
class Object;
class PhysicsWorld;

struct EngineOptions {
    // Null: a SystemClock.
    std::shared_ptr<Clock> clock;
    // Empty: Application's defaults.
    std::string persistentDataPath;
    std::string streamingAssetsPath;
    // Null: SystemReachabilityProbe.
    std::shared_ptr<ReachabilityProbe> reachability;
    // Null: base::WriteFileAtomic.
    Preferences::Writer preferencesWriter;
    // 0: one per hardware thread.
    size_t poolThreads = 4;
};

class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    // Shuts down: OnApplicationQuit to every behaviour, every object
    // destroyed (OnDisable, OnDestroy), preferences and saves saved, pool joined.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The live engine, or null.
    static Engine* Current();

    int targetFrameRate = 60;           // frames per second; 0 or less: no pacing
    float fixedDeltaTime = 0.02f;       // physics step length, seconds
    float maximumDeltaTime = 1.0f / 3;  // longest frame delta counted (no catch-up spiral)
    std::function<void()> renderer;     // called at the end of each frame

    void RunFrame();
    // Runs frames until `stop()` is true after a frame, or quit was requested.
    void Run(const std::function<bool()>& stop = {});
    void RunFor(int frames);
    void RunForSeconds(double seconds);
    // The next frame of Run() starts as soon as the current one has ended (or
    // the wait between frames notices the request), instead of at its
    // deadline; pacing then counts from that frame. For a step that waits on
    // work that is already finished or runs in the next frame itself (the
    // launcher's check before any game runs): the frame is not slept out.
    // Main thread only (a completion callback run between frames included).
    void RequestFrame();
    // True while a requested frame has not started yet.
    bool frameRequested() const { return _frameRequested; }

    void AddIoSource(IoSource* source);
    void RemoveIoSource(IoSource* source);
    // Owns `source` and services it until the engine is destroyed, after every
    // object (so behaviours can still release their transfers in OnDestroy).
    IoSource& AdoptIoSource(std::unique_ptr<IoSource> source) {
        IoSource& adopted = *source;
        AddIoSource(&adopted);
        _ownedIoSources.push_back(std::move(source));
        return adopted;
    }

    Clock& clock() const { return *_clock; }
    SceneManager& sceneManager() { return *_scenes; }
    MainThreadQueue& mainThread() { return _mainThread; }
    Timers& timers() { return *_timers; }
    ThreadPool& threadPool() { return *_pool; }
    RoutineScheduler& routines() { return *_routines; }
    Application& application() { return *_application; }
    // Opened at first use from Application::persistentDataPath.
    Preferences& preferences();
    // The game's saves (PlayerPrefs): a store of their own beside the
    // shell's, opened at first use from Application::persistentDataPath.
    Preferences& playerPrefs();
    Input& input() { return *_input; }
    const Input& input() const { return *_input; }
    AndroidBridge& androidBridge() { return *_androidBridge; }
    void SetAndroidBridge(std::unique_ptr<AndroidBridge> bridge);

    // Time (see time.h for the meaning of each).
    double gameTime() const;
    double deltaTime() const;
    double fixedTime() const { return _fixedTime; }
    double realtimeSinceStartup() const;
    double timeSinceLevelLoad() const;
    int64_t frameCount() const { return _frameCount; }
    bool inFixedStep() const { return _inFixedStep; }
    // True while RunFrame() runs.
    bool inFrame() const { return _inFrame; }
    // True on the thread that created the engine (the main thread); any thread.
    bool IsMainThread() const { return std::this_thread::get_id() == _mainThreadId; }

    // Broadcasts to the enabled behaviours of active objects (a snapshot).
    void Broadcast(const std::function<void(Behaviour&)>& call);

  private:
    friend class Object;
    friend class SceneObject;
    friend class Behaviour;
    friend class SceneManager;
    friend class SceneFormat;
    friend struct Lifecycle;

    // The dispatch lists (Behaviour::_slots): every behaviour, and one per
    // frame event holding only the behaviours that define it.
    static constexpr size_t ALL_LIST = 0;
    static constexpr size_t FIXED_UPDATE_LIST = 1;
    static constexpr size_t UPDATE_LIST = 2;
    static constexpr size_t LATE_UPDATE_LIST = 3;

    void Construct(EngineOptions options);
    void ServiceIo();
    void RunFixedSteps();
    void RunStarts();
    template <void (Behaviour::*EVENT)(), BehaviourEvents FLAG>
    void RunPass(BehaviourList& list);
    void BeginTraversal() { ++_traversals; }
    void EndTraversal();
    void RunDeferredDestroys();
    void FrameBatchChanged(Behaviour& behaviour);
    void CompactBehaviours(bool always = false);
    // Returns true when it ended early for RequestFrame().
    bool WaitUntil(double deadline);
    void Shutdown();
    std::vector<Behaviour*> BehaviourSnapshot() const;
    std::array<BehaviourList*, 4> AllLists() {
        return {&_behaviours, &_fixedUpdates, &_updates, &_lateUpdates};
    }

    // Behaviour registry for per-frame dispatch.
    void Register(Behaviour& behaviour);
    void Unregister(Behaviour& behaviour);
    // The behaviour's enable or start state changed: refreshes its live
    // flags and queues its Start when it is due.
    void LifecycleChanged(Behaviour& behaviour);
    void DefinedEventsChanged(Behaviour& behaviour);
    void QueueDestroy(Object& object);
    void KeepUntilFrameEnd(std::shared_ptr<Object> object);

    std::shared_ptr<Clock> _clock;
    MainThreadQueue _mainThread;
    std::unique_ptr<Timers> _timers;
    std::unique_ptr<ThreadPool> _pool;
    std::unique_ptr<RoutineScheduler> _routines;
    std::unique_ptr<Application> _application;
    std::unique_ptr<Preferences> _preferences;
    std::unique_ptr<Preferences> _playerPrefs;
    std::unique_ptr<Input> _input;
    Preferences::Writer _preferencesWriter;
    std::unique_ptr<AndroidBridge> _androidBridge;
    std::unique_ptr<SceneManager> _scenes;
    std::unique_ptr<PhysicsWorld> _physics;
    std::mutex _ioMutex;  // the wake hook reads the sources from other threads
    std::vector<IoSource*> _ioSources;
    std::vector<std::unique_ptr<IoSource>> _ownedIoSources;

    BehaviourList _behaviours{ALL_LIST};
    BehaviourList _fixedUpdates{FIXED_UPDATE_LIST};
    BehaviourList _updates{UPDATE_LIST};
    BehaviourList _lateUpdates{LATE_UPDATE_LIST};
    uint64_t _nextOrder = 1;
    // Enabled behaviours whose Start is due; null when removed.
    std::vector<Behaviour*> _pendingStarts;
    // List insertions asked for during a pass, made when it ends.
    std::vector<Behaviour*> _deferredInserts;
    int _traversals = 0;
    std::vector<int32_t> _batchRun;       // reused by RunPass: a run's cookies
    std::vector<uint32_t> _batchEntries;  // and their entries' positions
    // Counts changes of the behaviours' liveness and events (frame batches stop at one).
    uint64_t _lifecycleChanges = 0;
    std::vector<std::shared_ptr<Object>> _pendingDestroys;
    std::vector<std::shared_ptr<Object>> _graveyard;  // released at frame end
    int _wakeBatch = 0;
    std::vector<Behaviour*> _batchedWakes;

    double _startClock = 0;
    double _frameClock = 0;  // clock at the start of the current frame
    double _gameTime = 0;
    double _deltaTime = 0;
    double _fixedTime = 0;
    double _levelLoadTime = 0;
    int64_t _frameCount = 0;
    bool _inFixedStep = false;
    bool _inFrame = false;
    bool _frameRequested = false;
    bool _firstFrame = true;
    bool _shutDown = false;
    const std::thread::id _mainThreadId = std::this_thread::get_id();
};

}  // namespace rovane::engine
