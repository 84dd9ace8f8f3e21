/*
 * Moves work between threads: closures queued from any thread are run by Update on the main
 * thread, and RunAsync sends work the other way, to the engine's pool. Queueing first ensures a
 * dispatcher through Initialize, then takes a shared pointer to it from Locked, so it cannot be
 * freed while the item is being stored. Each queue changes under its own lock together with an
 * atomic count, which lets Update skip the lock when nothing waits.
 */
#include "services/loom.h"

#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>

#include "base/log.h"
#include "engine/core/engine.h"
#include "engine/core/field_table.h"
#include "engine/core/time.h"
#include "engine/scene/scene_object.h"

namespace rovane::services {

std::atomic<int32_t> Loom::maxThreads{8};
std::atomic<int32_t> Loom::numThreads{0};
std::atomic<bool> Loom::initialized{false};
std::mutex Loom::_currentLock;
std::weak_ptr<Loom> Loom::_current;

namespace {

std::mutex sleepLock;
Loom::Sleep sleepSeam;

// The replacement is copied under the lock and called without it, so SetSleep does not have to
// wait out a sleep in progress.
void SleepFor(std::chrono::milliseconds duration) {
    Loom::Sleep sleep;
    {
        std::lock_guard lock(sleepLock);
        sleep = sleepSeam;
    }
    if (sleep) {
        sleep(duration);
    } else {
        std::this_thread::sleep_for(duration);
    }
}

// Gives back a place under the cap however the work item ends.
struct PlaceRelease {
    PlaceRelease() = default;
    // A copy would lower numThreads twice for one item.
    PlaceRelease(const PlaceRelease&) = delete;
    PlaceRelease& operator=(const PlaceRelease&) = delete;
    ~PlaceRelease() { Loom::numThreads.fetch_sub(1); }
};

}  // namespace

void Loom::SetSleep(Sleep sleep) {
    std::lock_guard lock(sleepLock);
    sleepSeam = std::move(sleep);
}

void Loom::RegisterType() {
    engine::RegisterComponentType<Loom>("Loom");
}

bool Loom::OnMainThread() {
    const engine::Engine* engine = engine::Engine::Current();
    return engine != nullptr && engine->IsMainThread();
}

std::shared_ptr<Loom> Loom::Locked() {
    std::lock_guard lock(_currentLock);
    return _current.lock();
}

// The raw pointer does not keep the dispatcher alive. Off the main thread a first call may return
// null, since Initialize has then only posted the creation.
Loom* Loom::Current() {
    Initialize();
    return Locked().get();
}

void Loom::Initialize() {
    if (initialized.load()) return;
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) return;  // not playing: there is no scene to hold a dispatcher
    if (!engine->IsMainThread()) {
        // Scene objects are main-thread work; the check is repeated there.
        engine->mainThread().Post([] { Initialize(); });
        return;
    }
    engine::SceneObject* object = engine::SceneObject::Create("Loom");
    Loom* loom = object->AddComponent<Loom>();
    {
        std::lock_guard lock(_currentLock);
        _current = std::static_pointer_cast<Loom>(loom->shared_from_this());
    }
    // Set after _current, so that another thread that sees the flag also
    // finds the dispatcher.
    initialized.store(true);
    object->DontDestroyOnLoad();
}

void Loom::Awake() {
    _frameTime.store(engine::Time::time());
    {
        std::lock_guard lock(_currentLock);
        _current = std::static_pointer_cast<Loom>(shared_from_this());
    }
    initialized.store(true);
    sceneObject()->DontDestroyOnLoad();
}

void Loom::OnDisable() {
    std::lock_guard lock(_currentLock);
    // Another dispatcher may have announced itself since, so only the one that is still current
    // clears the pointer.
    if (_current.lock().get() == this) _current.reset();
}

float Loom::GameTimeNow(const Loom& loom) {
    return OnMainThread() ? engine::Time::time() : loom._frameTime.load();
}

void Loom::QueueOnMainThread(Action action, std::any param) {
    QueueOnMainThread(std::move(action), std::move(param), 0);
}

void Loom::QueueOnMainThread(Action action, std::any param, float time) {
    if (!action) throw std::invalid_argument("action: the action to queue is empty");
    // Read before Initialize, which may set it. If no dispatcher is found afterwards, false off
    // the main thread means its creation was only posted and the item can follow; true means one
    // existed and is gone, so the item is dropped.
    const bool wasInitialized = initialized.load();
    Initialize();
    std::shared_ptr<Loom> loom = Locked();
    if (!loom) {
        engine::Engine* engine = engine::Engine::Current();
        if (!wasInitialized && engine != nullptr && !engine->IsMainThread()) {
            // The dispatcher is being created on the main thread (posted just
            // before); the item follows it through the same queue.
            engine->mainThread().Post([action = std::move(action), param = std::move(param), time]() mutable {
                QueueOnMainThread(std::move(action), std::move(param), time);
            });
            return;
        }
        base::Debug::LogWarning("Loom: no dispatcher is running; the queued action was dropped");
        return;
    }
    if (time != 0) {
        // A delay of 2.5 queued at game time 10 is due at 12.5 and runs in the first frame whose
        // time is at least that.
        const float due = GameTimeNow(*loom) + time;
        std::lock_guard lock(loom->_delayedLock);
        loom->_delayed.push_back({due, std::move(action), std::move(param)});
        loom->_delayedCount.store(loom->_delayed.size());
    } else {
        std::lock_guard lock(loom->_actionsLock);
        loom->_actions.push_back({std::move(action), std::move(param)});
        loom->_actionsCount.store(loom->_actions.size());
    }
}

// Every item of a batch runs once: an action that throws is logged as the
// engine logs the failures it catches, and the next item runs.
void Loom::Update() {
    const float now = engine::Time::time();
    _frameTime.store(now);
    // Delayed items queued from here on (also by this step's own actions)
    // wait for the next frame: only the ones queued before are considered.
    size_t delayedBefore = 0;
    if (_delayedCount.load() > 0) {
        std::lock_guard lock(_delayedLock);
        // Only Update removes delayed items and new ones are appended, so the first delayedBefore
        // entries are still the same ones when the queue is scanned below.
        delayedBefore = _delayed.size();
    }
    if (_actionsCount.load() > 0) {
        {
            std::lock_guard lock(_actionsLock);
            _currentActions.clear();
            // The swap keeps the lock short: what the actions themselves queue lands in _actions
            // and waits for the next frame. The finished batch, with its captures and params,
            // stays alive until a later batch clears it or the dispatcher is destroyed.
            _currentActions.swap(_actions);
            _actionsCount.store(0);
        }
        for (const auto& item : _currentActions) RunItem(item.action, item.param);
    }
    if (delayedBefore > 0) {
        {
            std::lock_guard lock(_delayedLock);
            _currentDelayed.clear();
            std::vector<DelayedQueueItem> waiting;
            for (size_t i = 0; i < _delayed.size(); ++i) {
                DelayedQueueItem& item = _delayed[i];
                // Both lists keep queue order, not due-time order. At now = 10, items due at 9, 12
                // and 10 give the batch 9, 10, and 12 stays waiting.
                if (i < delayedBefore && item.time <= now) {
                    _currentDelayed.push_back(std::move(item));
                } else {
                    waiting.push_back(std::move(item));
                }
            }
            _delayed = std::move(waiting);
            _delayedCount.store(_delayed.size());
        }
        for (const auto& item : _currentDelayed) RunItem(item.action, item.param);
    }
}

void Loom::RunItem(const Action& action, const std::any& param) {
    try {
        action(param);
    } catch (const std::exception& error) {
        base::Debug::LogException(error);
    } catch (...) {
        base::Debug::LogException("unknown exception in an action queued for the main thread");
    }
}

// Items that Update has already taken out are not counted, even while their batch is still
// running.
size_t Loom::PendingActions() const {
    std::lock_guard lock(_actionsLock);
    return _actions.size();
}

size_t Loom::PendingDelayed() const {
    std::lock_guard lock(_delayedLock);
    return _delayed.size();
}

void Loom::RunAsync(std::function<void()> action) {
    if (!action) throw std::invalid_argument("action: the work to run is empty");
    Initialize();
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) throw std::logic_error("Loom.RunAsync needs a running engine (its thread pool)");
    while (numThreads.load() >= maxThreads.load()) SleepFor(WAIT_STEP);
    // The place is taken here and not on the pool, so items still waiting for a pool thread count
    // toward the cap too.
    numThreads.fetch_add(1);
    try {
        engine->threadPool().Queue([action = std::move(action)] { RunAction(action); });
    } catch (...) {
        // Queue threw, so no RunAction will run whose PlaceRelease could give the place back.
        numThreads.fetch_sub(1);
        throw;
    }
}

void Loom::RunAction(const std::function<void()>& action) {
    PlaceRelease release;
    try {
        action();
    } catch (...) {
        // Swallowed without a report, as the pool-side contract says.
    }
}

}  // namespace rovane::services
