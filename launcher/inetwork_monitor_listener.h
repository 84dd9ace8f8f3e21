// INetworkMonitorListener: told by the network monitor when the device's
// internet reachability changes (the update controller pauses or resumes the
// update). Called on the main thread from the monitor's per-frame work.
#pragma once

#include "engine/net/reachability_probe.h"

namespace rovane::launcher {

class INetworkMonitorListener {
  public:
    virtual ~INetworkMonitorListener() = default;
    // The new value (0 not reachable, 1 carrier data network, 2 local area network).
    virtual void OnReachablityChanged(engine::InternetReachability reachability) = 0;
};

}  // namespace rovane::launcher
