// What the Quaternion and Vector2 binders share for their Vector3 operands and
// results: on first need each looks up, through its domain, the binder
// registered for Vector3 and keeps it (vector3Binder; vector3BinderGot records
// that the look-up was done). A Vector3 result goes to its slot through that
// binder, or comes back boxed when the domain has none. The look-up is not
// locked: two threads may both do it, with the same outcome.
#pragma once

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <atomic>

#include "engine/math/vector3.h"
#include "script/api/call_binding_table.h"
#include "script/api/value_type_binder_of.h"

namespace rovane::script {

class Vector3Operands {
  public:
    std::atomic<script::ValueTypeBinderOf<engine::Vector3>*> vector3Binder{nullptr};
    std::atomic<bool> vector3BinderGot{false};

  protected:
    // Finds the API's Vector3 in `domain`, the domain of the binder.
    void BindVector3(script::Domain& domain);
    // An operand from its slot, or from `boxed` (a boxed Vector3 only).
    engine::Vector3 ParseVector3(const engine::Vector3* slot, MonoObject* boxed) const;
    // Writes `value` to `slot` through the Vector3 binder and returns null,
    // or returns `value` boxed when the domain has no Vector3 binder.
    MonoObject* PushVector3(const engine::Vector3& value, engine::Vector3* slot);

  private:
    script::ValueTypeBinderOf<engine::Vector3>* Vector3BinderOfDomain();
    script::Domain* _domain = nullptr;
    MonoClass* _vector3Class = nullptr;
};

}  // namespace rovane::script
