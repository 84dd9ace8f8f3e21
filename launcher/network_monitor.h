// NetworkMonitor: a behaviour that samples the device's internet reachability
// at most once every `sampleTime` seconds (of the time since the scene
// loaded) and tells its listener when the value changed since the last
// sample. Sampling starts at the first frame and can be stopped and
// restarted; the last value seen survives a stop, so a change made while
// stopped is reported at the first sample after Restart().
//
// The listener is not owned: the monitor keeps a weak handle and does not call
// a listener that has gone (or whose engine object was destroyed). Owned by
// its scene object; main thread only.
#pragma once

#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/net/reachability_probe.h"
#include "launcher/inetwork_monitor_listener.h"

namespace rovane::launcher {

class NetworkMonitor : public engine::Behaviour {
  public:
    using Listener = launcher::INetworkMonitorListener;

    float sampleTime = 0.5f;

    std::shared_ptr<Listener> listener() const;
    void SetListener(std::weak_ptr<Listener> listener) { _listener = std::move(listener); }
    // An engine component (or object) that implements the interface.
    template <typename T>
    void SetListener(T* object) {
        if (object == nullptr) {
            _listener.reset();
            return;
        }
        std::shared_ptr<engine::Object> owner = static_cast<engine::Object*>(object)->shared_from_this();
        _listener = std::shared_ptr<Listener>(owner, static_cast<Listener*>(object));
    }

    void Start() override;
    void Update() override;
    void Restart();
    void Stop();

    engine::InternetReachability reachability() const { return _reachability; }
    bool started() const { return _started; }

    // Registers the component type and its stored field (sampleTime).
    static void RegisterType();

  private:
    static engine::InternetReachability CurrentReachability();

    engine::InternetReachability _reachability = engine::InternetReachability::NotReachable;
    std::weak_ptr<Listener> _listener;
    float _time = 0;
    bool _started = false;
};

}  // namespace rovane::launcher
