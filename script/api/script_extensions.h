// The extension stores of script messages (Rovane.Proto.BufferExtension), by
// the id the script object holds: native BufferExtensions that the serialiser
// fills and writes through the extensible-message adaptor. A store lives until
// its script object is collected (its finalizer frees it). Locked: the
// serialiser may run on any thread, and finalizers run on their own.
#pragma once

#include <mono/metadata/object.h>

#include <cstdint>
#include <memory>

#include "script/serialization/buffer_extension.h"

namespace rovane::script {

class ScriptExtensions {
  public:
    static int64_t Create();
    static void Free(int64_t id);
    // Null for an unknown id.
    static std::shared_ptr<BufferExtension> Find(int64_t id);
    // The store a Rovane.Proto.BufferExtension names; null for anything else.
    static std::shared_ptr<BufferExtension> Of(MonoObject* extension);
};

}  // namespace rovane::script
