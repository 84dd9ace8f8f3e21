// The handles that scripts hold for engine objects (scene objects and
// components): the object's instance id, remembered with a weak reference when
// the object is handed to a script, so that a handle of a destroyed object
// resolves to nothing instead of dangling. Handing out and resolving cost a
// hash look-up; handles of destroyed objects are pruned as new ones are given
// out, at a constant share per handle. Process-wide, as the engine's objects
// are; locked, but the objects themselves are main-thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/object.h"

namespace rovane::script {

class ObjectHandles {
  public:
    // The handle for `object` (0 for null).
    static int64_t Handle(engine::Object* object);
    // The live object of `handle`, or null (unknown handle, destroyed object).
    static engine::Object* Resolve(int64_t handle);

    // Inspection: handles held (dead ones until pruned), and table entries
    // examined by pruning so far.
    static size_t Count();
    static uint64_t PrunedEntries();
};

}  // namespace rovane::script
