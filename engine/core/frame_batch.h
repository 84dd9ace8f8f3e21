// Runs one frame event for a run of behaviours at once. Behaviours that
// forward their events into another runtime (script behaviours, whose every
// call crosses into the script runtime) name a FrameBatch; a FixedUpdate,
// Update or LateUpdate pass hands it each run of consecutive entries that
// name it, instead of calling them one by one, so that the run costs one
// crossing. Each behaviour gives the batch a cookie of the batch's choosing
// with it (Behaviour::SetFrameBatch), and a run of live behaviours (started
// and enabled on active objects) is handed over as their cookies, in the
// pass's order. The batch calls them in that order and stops after a call
// that changed the engine's lifecycle count (a behaviour enabled, disabled,
// started, destroyed or given other events): the engine then goes on from
// the next entry with what is live now, so that such changes made from an
// event act as in the plain pass.
// Owned by whoever sets it on behaviours; it must outlive them. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/behaviour_events.h"

namespace rovane::engine {

class FrameBatch {
  public:
    virtual ~FrameBatch() = default;
    // `event` is FixedUpdate, Update or LateUpdate; `lifecycleChanges` the
    // engine's count. Returns how many behaviours it called (count, or fewer
    // after a change). An exception out of Run is logged and the pass goes on
    // after the whole run.
    virtual size_t Run(BehaviourEvents event, const int32_t* cookies, size_t count,
                       const uint64_t& lifecycleChanges) = 0;
};

}  // namespace rovane::engine
