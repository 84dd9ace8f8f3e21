// Conversion between script::Value and what Mono's invoke and field calls
// take: raw slots for value types, object pointers for reference types, boxed
// results back to values. Calling thread attached, inside the right domain.
#pragma once

#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "script/runtime/detail/gc_handle.h"
#include "script/runtime/script_value.h"

namespace rovane::script::detail {

// Storage for one converted value. Prepare() gives what Mono's invoke and
// field calls take for the target type: a pointer to the raw value for value
// types, the object itself (possibly null) for reference types.
class Slot {
  public:
    void* Prepare(MonoDomain* domain, MonoType* target, const Value& value);

  private:
    union {
        int64_t integer;
        double real;
        float single;
    } _raw{};
    MonoObject* _object = nullptr;
    std::unique_ptr<GcHandle> _pin;  // the collector does not see _object here
};

// The argument array for a method signature.
class ArgumentPack {
  public:
    ArgumentPack(MonoDomain* domain, MonoMethodSignature* signature, const ValueList& arguments);
    void** Pointers() { return _pointers.empty() ? nullptr : _pointers.data(); }

  private:
    std::vector<Slot> _slots;
    std::vector<void*> _pointers;
};

// A Value as a managed object: primitives boxed, texts as strings, null for nothing.
MonoObject* ToObject(MonoDomain* domain, const Value& value);

// A boxed value or object as a Value (primitives unboxed, texts as UTF-8).
Value FromObject(MonoObject* object);

}  // namespace rovane::script::detail
