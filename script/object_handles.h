// The handles that scripts hold for engine objects (scene objects and
// components): the object's instance id, remembered with a weak reference when
// the object is handed to a script, so that a handle of a destroyed object
// resolves to nothing instead of dangling. Process-wide, as the engine's
// objects are; locked, but the objects themselves are main-thread only.
#pragma once

#include <cstdint>

#include "engine/object.h"

namespace script {

class ObjectHandles {
public:
    // The handle for `object` (0 for null).
    static int64_t Handle(engine::Object* object);
    // The live object of `handle`, or null (unknown handle, destroyed object).
    static engine::Object* Resolve(int64_t handle);
};

}  // namespace script
