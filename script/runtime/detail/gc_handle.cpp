#include "script/runtime/detail/gc_handle.h"

#include <mono/metadata/mono-gc.h>

#include "script/runtime/runtime.h"

namespace rovane::script::detail {

GcHandle::GcHandle(MonoObject* target, bool pinned) : _handle(mono_gchandle_new(target, pinned ? 1 : 0)) {}

GcHandle::~GcHandle() {
    // After the runtime has shut down its handles are gone with it.
    if (Runtime::IsStarted()) mono_gchandle_free(_handle);
}

MonoObject* GcHandle::Target() const {
    return mono_gchandle_get_target(_handle);
}

}  // namespace rovane::script::detail
