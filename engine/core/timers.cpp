/*
 * Keeps one-shot callbacks in a map sorted by deadline. Timers::Delay() inserts under the mutex
 * and then wakes the main-thread queue; RunDue() takes the expired entries off the front under the
 * same mutex and calls them after releasing it. The free Delay() builds on this to complete an
 * operation that routines can wait on.
 */
#include "engine/core/timers.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

#include "base/log.h"
#include "engine/core/clock.h"
#include "engine/core/completable_operation.h"
#include "engine/core/engine.h"
#include "engine/core/main_thread.h"

namespace rovane::engine {

Timers::Timers(Clock& clock, MainThreadQueue& wake) : _clock(clock), _wake(wake) {}

Timers::TimerId Timers::Delay(double seconds, std::function<void()> callback) {
    TimerId id;
    {
        std::lock_guard lock(_mutex);
        id = _nextId++;
        // A negative delay counts as 0: -3 seconds at clock time 10 gives deadline 10, due at the
        // next check. The id in the key keeps timers with equal deadlines apart.
        _timers.emplace(std::make_pair(_clock.Now() + std::max(0.0, seconds), id), std::move(callback));
    }
    _wake.Wake();  // the idle loop recomputes its deadline
    return id;
}

bool Timers::Cancel(TimerId id) {
    std::lock_guard lock(_mutex);
    // The map is ordered by deadline first, so finding an id takes a linear search.
    for (auto entry = _timers.begin(); entry != _timers.end(); ++entry) {
        if (entry->first.second == id) {
            _timers.erase(entry);
            return true;
        }
    }
    return false;
}

std::optional<double> Timers::NextDeadline() const {
    std::lock_guard lock(_mutex);
    if (_timers.empty()) return std::nullopt;
    return _timers.begin()->first.first;
}

size_t Timers::RunDue() {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(_mutex);
        const double now = _clock.Now();
        while (!_timers.empty() && _timers.begin()->first.first <= now) {
            due.push_back(std::move(_timers.begin()->second));
            _timers.erase(_timers.begin());
        }
    }
    // The mutex is free here because callbacks may call Delay() or Cancel(), which lock it
    // themselves.
    for (auto& callback : due) {
        try {
            if (callback) callback();
        } catch (const std::exception& error) {
            base::Debug::LogException(error);
        } catch (...) {
            base::Debug::LogException("unknown exception in a timer callback");
        }
    }
    return due.size();
}

size_t Timers::PendingCount() const {
    std::lock_guard lock(_mutex);
    return _timers.size();
}

std::shared_ptr<AsyncOperation> Delay(double seconds, std::function<void()> callback) {
    Engine* engine = Engine::Current();
    if (engine == nullptr) throw std::logic_error("Delay needs a running engine");
    auto operation = std::make_shared<CompletableOperation>();
    // The callback shares ownership of the operation, so it can complete even if the caller
    // dropped the returned pointer.
    engine->timers().Delay(seconds, [operation, callback = std::move(callback)] {
        // The operation becomes done even when the callback throws.
        try {
            if (callback) callback();
        } catch (...) {
            operation->Complete();
            // Passes the exception on to RunDue(), which logs it and continues with the next
            // callback.
            throw;
        }
        operation->Complete();
    });
    return operation;
}

}  // namespace rovane::engine
