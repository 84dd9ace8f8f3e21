/*
 * Polls the reachability from Update and reports changes to a weakly held listener. Start takes
 * the first value without reporting it, and Update does nothing until Start or Restart has set
 * _started.
 */
#include "launcher/network_monitor.h"

#include <mutex>

#include "engine/core/field_table.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"

namespace rovane::launcher {

std::shared_ptr<NetworkMonitor::Listener> NetworkMonitor::listener() const {
    auto target = _listener.lock();
    // Someone else may still hold a destroyed engine object, so a successful lock alone does not
    // mean it can be called.
    if (auto* object = dynamic_cast<engine::Object*>(target.get()); object && object->IsDestroyed())
        return nullptr;
    return target;
}

engine::InternetReachability NetworkMonitor::CurrentReachability() {
    return engine::Application::Current().internetReachability();
}

void NetworkMonitor::Start() {
    _reachability = CurrentReachability();
    _time = engine::Time::timeSinceLevelLoad();
    _started = true;
}

void NetworkMonitor::Update() {
    if (!_started) return;
    const float clock = engine::Time::timeSinceLevelLoad();
    // Counted from the last sample: with 0.5 and a sample at 10.0, a frame at 10.3 returns here
    // and one at 10.6 samples.
    if (clock - _time < sampleTime) return;
    const engine::InternetReachability current = CurrentReachability();
    if (current != _reachability) {
        if (auto target = listener()) target->OnReachablityChanged(current);
        // Stored after the call, so reachability() still gives the old value inside the callback.
        // A change that finds no listener is stored too and not reported later.
        _reachability = current;
    }
    _time = clock;
}

void NetworkMonitor::Restart() {
    _time = engine::Time::timeSinceLevelLoad();
    _started = true;
}

void NetworkMonitor::Stop() {
    _started = false;
}

void NetworkMonitor::RegisterType() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponentType<NetworkMonitor>(
            "NetworkMonitor", {engine::Field<NetworkMonitor>("sampleTime", &NetworkMonitor::sampleTime)});
    });
}

}  // namespace rovane::launcher
