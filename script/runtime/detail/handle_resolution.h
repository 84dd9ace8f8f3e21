// The live engine object of the type an API call needs, from the handle a
// script passed; a NullReferenceException (ManagedError) into the script when
// the handle names nothing of that type (unknown, destroyed, never attached).
// Main thread, like the engine objects.
#pragma once

#include <cstdint>
#include <string>

#include "script/api/managed_error.h"
#include "script/api/object_handles.h"

namespace rovane::script::detail {

template <typename T>
T& Resolve(int64_t handle, const char* what) {
    auto* object = dynamic_cast<T*>(ObjectHandles::Resolve(handle));
    if (object == nullptr)
        throw ManagedError("System", "NullReferenceException",
                           std::string("the ") + what + " does not exist");
    return *object;
}

}  // namespace rovane::script::detail
