#include "script/hotfix/vector3_operands.h"

#include "script/hotfix/vector3_binder.h"

namespace rovane::script {

using Vector3BinderBase = script::ValueTypeBinderOf<engine::Vector3>;

void Vector3Operands::BindVector3(script::Domain& domain) {
    _domain = &domain;
    _vector3Class = script::ApiValueClass(domain, Vector3Binder::TYPE);
    vector3Binder.store(nullptr);
    vector3BinderGot.store(false);
}

engine::Vector3 Vector3Operands::ParseVector3(const engine::Vector3* slot, MonoObject* boxed) const {
    if (boxed == nullptr) return Vector3BinderBase::AssignFromStack(slot);
    engine::Vector3 value;
    script::UnboxExactly(boxed, _vector3Class, &value, sizeof value);
    return value;
}

MonoObject* Vector3Operands::PushVector3(const engine::Vector3& value, engine::Vector3* slot) {
    if (Vector3BinderBase* binder = Vector3BinderOfDomain()) {
        binder->CopyValueTypeToStack(value, slot);
        return nullptr;
    }
    engine::Vector3 copy = value;
    return mono_value_box(_domain->Native(), _vector3Class, &copy);
}

Vector3BinderBase* Vector3Operands::Vector3BinderOfDomain() {
    if (!vector3BinderGot.load(std::memory_order_acquire)) {
        vector3Binder.store(
            dynamic_cast<Vector3BinderBase*>(_domain->FindValueTypeBinder(Vector3Binder::TYPE)),
            std::memory_order_relaxed);
        vector3BinderGot.store(true, std::memory_order_release);
    }
    return vector3Binder.load(std::memory_order_relaxed);
}

}  // namespace rovane::script
