// A strong GC handle on a managed object: keeps it alive and findable while
// native code holds it (the collector does not scan the C++ heap). A pinned
// handle also keeps the object in place, for raw pointers kept on the heap for
// a moment (call arguments). Owned by one smart pointer. Any attached thread.
#pragma once

#include <mono/metadata/object.h>

#include <cstdint>

namespace rovane::script::detail {

class GcHandle {
  public:
    explicit GcHandle(MonoObject* target, bool pinned = false);
    ~GcHandle();
    GcHandle(const GcHandle&) = delete;
    GcHandle& operator=(const GcHandle&) = delete;

    MonoObject* Target() const;

  private:
    uint32_t _handle;
};

}  // namespace rovane::script::detail
