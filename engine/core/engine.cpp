#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "base/files.h"
#include "base/log.h"
#include "base/repeated_exceptions.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine_types.h"
#include "engine/core/frame_batch.h"
#include "engine/core/lifecycle.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_object.h"

namespace rovane::engine {

namespace {
std::atomic<Engine*> currentEngine{nullptr};
}

Engine::Engine(EngineOptions options) {
    Engine* expected = nullptr;
    if (!currentEngine.compare_exchange_strong(expected, this)) {
        throw std::logic_error("an engine is already running; only one may live at a time");
    }
    try {
        Construct(std::move(options));
    } catch (...) {
        currentEngine.store(nullptr);
        throw;
    }
}

void Engine::Construct(EngineOptions options) {
    RegisterEngineTypes();
    _clock = options.clock ? std::move(options.clock) : std::make_shared<SystemClock>();
    _startClock = _clock->Now();
    _frameClock = _startClock;
    // The log's repeat counting follows the engine's clock (a manual one in tests).
    base::RepeatedExceptions::Global().SetClock([clock = _clock] { return clock->Now(); });
    _timers = std::make_unique<Timers>(*_clock, _mainThread);
    _pool = std::make_unique<ThreadPool>(options.poolThreads);
    // Between frames the count names the frame that ended, so routines
    // started there resume in the next one.
    _routines =
        std::make_unique<RoutineScheduler>([this] { return gameTime(); }, [this] { return _frameCount; });
    _application = std::make_unique<Application>(*this);
    if (!options.persistentDataPath.empty()) _application->persistentDataPath = options.persistentDataPath;
    if (!options.streamingAssetsPath.empty()) _application->streamingAssetsPath = options.streamingAssetsPath;
    if (options.reachability) _application->SetReachabilityProbe(options.reachability);
    _preferencesWriter = std::move(options.preferencesWriter);
    _androidBridge = std::make_unique<AndroidBridge>(*this);
    _scenes = std::make_unique<SceneManager>(*this);
    _physics = std::make_unique<PhysicsWorld>();
    _input = std::make_unique<Input>();
    _mainThread.SetWakeHook([this] {
        std::lock_guard lock(_ioMutex);
        for (IoSource* source : _ioSources) source->Wakeup();
    });
}

Engine::~Engine() {
    Shutdown();
    base::RepeatedExceptions::Global().Flush();
    base::RepeatedExceptions::Global().SetClock({});
    _mainThread.SetWakeHook({});
    _pool.reset();
    currentEngine.store(nullptr);
}

Engine* Engine::Current() {
    return currentEngine.load();
}

void Engine::Shutdown() {
    if (_shutDown) return;
    _shutDown = true;
    for (Behaviour* behaviour : BehaviourSnapshot()) {
        if (!behaviour->IsDestroyed() && behaviour->IsAwake()) {
            Lifecycle::Invoke(*behaviour, [behaviour] { behaviour->OnApplicationQuit(); });
        }
    }
    _scenes->DestroyAll();
    RunDeferredDestroys();
    _scenes->DestroyAll();
    _physics->Clear();
    _graveyard.clear();
    _scenes->ReleaseRetired();
    if (_preferences) _preferences.reset();  // saves unsaved changes
    if (_playerPrefs) _playerPrefs.reset();
}

// One frame, in this order:
//   1. I/O sources polled (transfers finish, their callbacks run);
//   2. the main-thread queue: due timers, then work posted from other threads;
//   3. input: the events queued since the last frame become this frame's
//      key, button, pointer and touch states (input.h), so that every event
//      and routine below sees the same states;
//   4. asynchronous scene loads asked for before this frame;
//   5. fixed physics steps: the real delta accumulates; each whole
//      fixedDeltaTime step first starts the behaviours not yet started (so
//      that Start comes before their first FixedUpdate and contact events),
//      raises FixedUpdate, then checks the colliders
//      (physics_world.h) and raises, for the pairs that stopped touching,
//      OnTriggerExit / OnCollisionExit, then for new pairs ...Enter, then
//      for lasting pairs ...Stay: each group in the order of the pairs'
//      colliders' creation, each pair on the behaviours of the side with
//      the older collider first, in component order;
//   6. Start for behaviours not yet started;
//   7. Update;
//   8. stepped routines (a routine started in this frame, before this
//      point, resumes in the next frame);
//   9. LateUpdate;
//  10. deferred destroys, then scene loads asked for during the frame;
//  11. the renderer hook.
void Engine::RunFrame() {
    if (_inFrame) throw std::logic_error("RunFrame called from inside a frame");
    _inFrame = true;
    const double now = _clock->Now();
    double delta = now - _frameClock;
    if (delta < 0) delta = 0;
    if (maximumDeltaTime > 0 && delta > maximumDeltaTime) delta = maximumDeltaTime;
    _frameClock = now;
    _deltaTime = delta;
    _gameTime += delta;
    ++_frameCount;

    ServiceIo();
    _timers->RunDue();
    _mainThread.RunPending();
    _input->Update();
    _scenes->RunPendingLoads();
    RunFixedSteps();
    RunStarts();
    RunPass<&Behaviour::Update, BehaviourEvents::Update>(_updates);
    _routines->Tick();
    RunPass<&Behaviour::LateUpdate, BehaviourEvents::LateUpdate>(_lateUpdates);
    RunDeferredDestroys();
    _scenes->RunDeferredLoads();
    RunDeferredDestroys();
    _graveyard.clear();
    _scenes->ReleaseRetired();
    CompactBehaviours(true);
    _inFrame = false;
    if (renderer) {
        try {
            renderer();
        } catch (const std::exception& error) {
            base::Debug::LogException(error);
        }
    }
}

void Engine::ServiceIo() {
    std::vector<IoSource*> sources;
    {
        std::lock_guard lock(_ioMutex);
        sources = _ioSources;
    }
    for (IoSource* source : sources) {
        try {
            source->Poll();
        } catch (const std::exception& error) {
            base::Debug::LogException(error);
        }
    }
}

void Engine::RunFixedSteps() {
    // A tolerance far below any step length keeps 0.06 / 0.02 at three steps.
    constexpr double EPSILON = 1e-9;
    while (fixedDeltaTime > 0 && _fixedTime + fixedDeltaTime <= _gameTime + EPSILON) {
        _fixedTime += fixedDeltaTime;
        RunStarts();
        _inFixedStep = true;
        RunPass<&Behaviour::FixedUpdate, BehaviourEvents::FixedUpdate>(_fixedUpdates);
        _physics->Step();
        _inFixedStep = false;
    }
}

void Engine::RunStarts() {
    if (_pendingStarts.empty()) return;
    BeginTraversal();
    // Creation order among the behaviours waiting when the pass begins;
    // behaviours enabled by a Start start in this same pass (the size is re-read).
    std::erase(_pendingStarts, nullptr);
    std::sort(_pendingStarts.begin(), _pendingStarts.end(),
              [](const Behaviour* a, const Behaviour* b) { return a->_order < b->_order; });
    for (size_t i = 0; i < _pendingStarts.size(); ++i)
        _pendingStarts[i]->_pendingStart = static_cast<int32_t>(i);
    for (size_t i = 0; i < _pendingStarts.size(); ++i) {
        Behaviour* behaviour = _pendingStarts[i];
        if (behaviour == nullptr) continue;
        _pendingStarts[i] = nullptr;
        behaviour->_pendingStart = -1;
        if (behaviour->_started || !behaviour->_enableRaised) continue;
        behaviour->_started = true;
        LifecycleChanged(*behaviour);
        if (HasEvents(behaviour->_definedEvents, BehaviourEvents::Start)) {
            Lifecycle::Invoke(*behaviour, [behaviour] { behaviour->Start(); });
        }
    }
    _pendingStarts.clear();
    EndTraversal();
}

// One pass of a frame event over the behaviours that define it. Behaviours
// added during the pass wait for the next one; removed ones leave holes. A
// run of consecutive entries that name the same frame batch goes to the batch
// in one call (frame_batch.h), which calls them in the same order.
template <void (Behaviour::*EVENT)(), BehaviourEvents FLAG>
void Engine::RunPass(BehaviourList& list) {
    BeginTraversal();
    // Behaviours live all over the heap: asking for one a few entries ahead
    // hides most of the wait for its memory.
    constexpr size_t PREFETCH_DISTANCE = 8;
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        // Read through data() each time: an event may append (and so move the entries).
        const BehaviourList::Entry* entries = list.data();
        if (i + PREFETCH_DISTANCE < count) __builtin_prefetch(entries[i + PREFETCH_DISTANCE].behaviour);
        const BehaviourList::Entry& entry = entries[i];
        if (entry.live == 0) continue;
        try {
            if (entry.batched != 0) {
                // The run: the live entries up to the first live behaviour of another kind.
                const BehaviourList::BatchSlot* batches = list.Batches();
                FrameBatch* batch = batches[i].batch;
                if (_batchRun.size() < count - i) {
                    _batchRun.resize(count - i);
                    _batchEntries.resize(count - i);
                }
                size_t taken = 0;
                for (size_t next = i; next < count; ++next) {
                    if (entries[next].live == 0) continue;
                    if (entries[next].batched == 0 || batches[next].batch != batch) break;
                    _batchRun[taken] = batches[next].cookie;
                    _batchEntries[taken++] = static_cast<uint32_t>(next);
                }
                // A run that throws is not run again: the pass goes on after it.
                i = _batchEntries[taken - 1];
                const size_t called = batch->Run(FLAG, _batchRun.data(), taken, _lifecycleChanges);
                // Stopped by a change: go on after the last one called, with what is live now.
                if (called < taken) i = _batchEntries[called == 0 ? 0 : called - 1];
                continue;
            }
            (entry.behaviour->*EVENT)();
        } catch (const std::exception& error) {
            base::Debug::LogException(error);
        } catch (...) {
            base::Debug::LogException("unknown exception in a behaviour's frame event");
        }
    }
    EndTraversal();
}

void Engine::EndTraversal() {
    if (--_traversals > 0 || _deferredInserts.empty()) return;
    auto inserts = std::move(_deferredInserts);
    _deferredInserts.clear();
    for (Behaviour* behaviour : inserts) DefinedEventsChanged(*behaviour);
}

void Engine::RunDeferredDestroys() {
    while (!_pendingDestroys.empty()) {
        auto batch = std::move(_pendingDestroys);
        _pendingDestroys.clear();
        for (auto& object : batch) {
            object->_destroyPending = false;
            Object::DestroyImmediate(object.get());
        }
    }
}

void Engine::CompactBehaviours(bool always) {
    if (_traversals > 0) return;
    for (BehaviourList* list : AllLists()) list->Compact(always);
}

void Engine::Register(Behaviour& behaviour) {
    if (behaviour._slots[ALL_LIST] >= 0) return;
    behaviour._order = _nextOrder++;
    _behaviours.Insert(behaviour, false);
    DefinedEventsChanged(behaviour);
}

void Engine::Unregister(Behaviour& behaviour) {
    ++_lifecycleChanges;
    if (behaviour._slots[ALL_LIST] < 0) return;
    for (BehaviourList* list : AllLists()) list->Remove(behaviour);
    if (behaviour._pendingStart >= 0) {
        _pendingStarts[static_cast<size_t>(behaviour._pendingStart)] = nullptr;
        behaviour._pendingStart = -1;
    }
    std::erase(_deferredInserts, &behaviour);
    if (!_inFrame) CompactBehaviours();
}

void Engine::FrameBatchChanged(Behaviour& behaviour) {
    ++_lifecycleChanges;
    for (BehaviourList* list : AllLists()) list->SetBatch(behaviour);
}

void Engine::LifecycleChanged(Behaviour& behaviour) {
    ++_lifecycleChanges;
    if (behaviour._slots[ALL_LIST] < 0) return;
    const bool live = behaviour._started && behaviour._enableRaised;
    _fixedUpdates.SetLive(behaviour, live);
    _updates.SetLive(behaviour, live);
    _lateUpdates.SetLive(behaviour, live);
    if (!behaviour._started && behaviour._enableRaised && behaviour._pendingStart < 0) {
        behaviour._pendingStart = static_cast<int32_t>(_pendingStarts.size());
        _pendingStarts.push_back(&behaviour);
    }
}

void Engine::DefinedEventsChanged(Behaviour& behaviour) {
    ++_lifecycleChanges;
    if (behaviour._slots[ALL_LIST] < 0) return;
    const bool live = behaviour._started && behaviour._enableRaised;
    const std::pair<BehaviourList*, BehaviourEvents> lists[] = {
        {&_fixedUpdates, BehaviourEvents::FixedUpdate},
        {&_updates, BehaviourEvents::Update},
        {&_lateUpdates, BehaviourEvents::LateUpdate}};
    for (const auto& [listPointer, event] : lists) {
        BehaviourList& list = *listPointer;
        if (!HasEvents(behaviour._definedEvents, event)) {
            list.Remove(behaviour);
        } else if (!list.Contains(behaviour)) {
            // Inserting before the end would shift the entries under a running pass.
            if (_traversals == 0 || list.Appends(behaviour)) {
                list.Insert(behaviour, live);
            } else {
                _deferredInserts.push_back(&behaviour);
            }
        }
    }
}

std::vector<Behaviour*> Engine::BehaviourSnapshot() const {
    std::vector<Behaviour*> snapshot;
    snapshot.reserve(_behaviours.size() - _behaviours.holes());
    for (size_t i = 0; i < _behaviours.size(); ++i) {
        if (Behaviour* behaviour = _behaviours.data()[i].behaviour) snapshot.push_back(behaviour);
    }
    return snapshot;
}

void Engine::QueueDestroy(Object& object) {
    _pendingDestroys.push_back(object.shared_from_this());
}

void Engine::KeepUntilFrameEnd(std::shared_ptr<Object> object) {
    _graveyard.push_back(std::move(object));
}

void Engine::Broadcast(const std::function<void(Behaviour&)>& call) {
    BeginTraversal();
    for (Behaviour* behaviour : BehaviourSnapshot()) {
        // A behaviour destroyed by an earlier call is still in memory (freed at frame end).
        if (behaviour->IsDestroyed() || !behaviour->_enableRaised) continue;
        Lifecycle::Invoke(*behaviour, [&] { call(*behaviour); });
    }
    EndTraversal();
}

void Engine::Run(const std::function<bool()>& stop) {
    // Deadlines are counted from an origin (not summed) so that they do not drift.
    double origin = _clock->Now();
    int64_t frames = 0;
    int rate = targetFrameRate;
    while (true) {
        RunFrame();
        if (_application->isQuitRequested() || (stop && stop())) return;
        if (targetFrameRate <= 0) continue;
        if (rate != targetFrameRate) {
            rate = targetFrameRate;
            origin = _clock->Now();
            frames = 0;
        }
        const double period = 1.0 / targetFrameRate;
        double nextFrame = origin + static_cast<double>(++frames) * period;
        const double now = _clock->Now();
        if (nextFrame < now - period) {
            // After a long frame, pace from now instead of running a burst.
            origin = now;
            frames = 0;
            nextFrame = now;
        }
        if (WaitUntil(nextFrame)) {
            // A requested frame: the next paced one follows it by one period.
            origin = _clock->Now();
            frames = 0;
        }
        if (_application->isQuitRequested()) return;
    }
}

void Engine::RunFor(int frames) {
    if (frames <= 0) return;
    int ran = 0;
    Run([&] { return ++ran >= frames; });
}

void Engine::RunForSeconds(double seconds) {
    const double end = _clock->Now() + seconds;
    Run([&] { return _clock->Now() >= end; });
}

void Engine::RequestFrame() {
    if (_frameRequested) return;
    _frameRequested = true;
    // A wait in progress (this is a callback run inside it) returns early.
    std::vector<IoSource*> sources;
    {
        std::lock_guard lock(_ioMutex);
        sources = _ioSources;
    }
    for (IoSource* source : sources) source->Wakeup();
    _mainThread.Wake();
}

bool Engine::WaitUntil(double deadline) {
    while (true) {
        if (std::exchange(_frameRequested, false)) return true;
        const double now = _clock->Now();
        if (now >= deadline) return false;
        double wakeAt = deadline;
        if (auto timer = _timers->NextDeadline()) wakeAt = std::min(wakeAt, std::max(*timer, now));
        if (!_clock->SkipIdleTo(wakeAt)) {
            // Rounded up: a wait rounded down to zero would spin until the deadline.
            const auto timeout =
                std::chrono::ceil<std::chrono::nanoseconds>(std::chrono::duration<double>(wakeAt - now));
            std::vector<IoSource*> sources;
            {
                std::lock_guard lock(_ioMutex);
                sources = _ioSources;
            }
            if (sources.empty()) {
                _mainThread.WaitFor(timeout);
            } else {
                // Each source gets its share of the wait; they return early on activity.
                const auto share = timeout / static_cast<int64_t>(sources.size());
                for (IoSource* source : sources) {
                    try {
                        source->Wait(share);
                    } catch (const std::exception& error) {
                        base::Debug::LogException(error);
                    }
                }
            }
        }
        // Between frames: timers and posted work need not wait for the next frame.
        _timers->RunDue();
        _mainThread.RunPending();
        RunDeferredDestroys();
        _graveyard.clear();
        CompactBehaviours();
        if (_application->isQuitRequested()) return false;
    }
}

void Engine::AddIoSource(IoSource* source) {
    std::lock_guard lock(_ioMutex);
    if (source != nullptr && std::find(_ioSources.begin(), _ioSources.end(), source) == _ioSources.end()) {
        _ioSources.push_back(source);
    }
}

void Engine::RemoveIoSource(IoSource* source) {
    std::lock_guard lock(_ioMutex);
    _ioSources.erase(std::remove(_ioSources.begin(), _ioSources.end(), source), _ioSources.end());
}

Preferences& Engine::preferences() {
    if (!_preferences) {
        const std::string path = _application->persistentDataPath + "/" + std::string(Preferences::FILE_NAME);
        _preferences = std::make_unique<Preferences>(path, _preferencesWriter);
    }
    return *_preferences;
}

Preferences& Engine::playerPrefs() {
    if (!_playerPrefs) {
        const std::string path =
            _application->persistentDataPath + "/" + std::string(Preferences::SAVES_FILE_NAME);
        _playerPrefs = std::make_unique<Preferences>(path, _preferencesWriter);
    }
    return *_playerPrefs;
}

void Engine::SetAndroidBridge(std::unique_ptr<AndroidBridge> bridge) {
    if (bridge) _androidBridge = std::move(bridge);
}

double Engine::gameTime() const {
    return _inFixedStep ? _fixedTime : _gameTime;
}

double Engine::deltaTime() const {
    return _inFixedStep ? fixedDeltaTime : _deltaTime;
}

double Engine::realtimeSinceStartup() const {
    return _clock->Now() - _startClock;
}

double Engine::timeSinceLevelLoad() const {
    return gameTime() - _levelLoadTime;
}

}  // namespace rovane::engine
