// The value-type binder of the script API's Quaternion: its redirections serve
// the Quaternion calls of the API (construction, products with a rotation and
// with a Vector3, comparison, dot product, angle, Euler rotations and angles,
// the identity) with the engine's own engine::Quaternion operations. Vector3
// operands and results go through Vector3Operands. Made by the value-type
// binder helper for each domain and owned by it; the handlers run on any
// attached thread of that domain.
#pragma once

#include <mono/metadata/object.h>

#include "engine/math/quaternion.h"
#include "script/api/call_binding_table.h"
#include "script/api/value_type_binder_of.h"
#include "script/hotfix/vector3_operands.h"

namespace rovane::script {

class QuaternionBinder : public script::ValueTypeBinderOf<engine::Quaternion>, public Vector3Operands {
  public:
    static constexpr const char* TYPE = "Rovane.Engine.Quaternion";

    QuaternionBinder() : ValueTypeBinderOf(TYPE) {}
    void RegisterRedirections(script::Domain& domain) override;

  private:
    using Q = engine::Quaternion;
    using V = engine::Vector3;

    // An operand from its slot, or from `boxed` (a boxed Quaternion only).
    static engine::Quaternion ParseQuaternion(const Q* slot, MonoObject* boxed);
    static void PushQuaternion(const engine::Quaternion& value, Q* slot);

    static void NewQuaternion(float* x, float* y, float* z, float* w, Q* result);
    static void Quaternion_Multiply(Q* a, MonoObject* boxedA, Q* b, MonoObject* boxedB, Q* result);
    static MonoObject* Quaternion_Multiply2(Q* q, MonoObject* boxedQ, V* v, MonoObject* boxedV, V* result);
    static MonoBoolean Quaternion_Equality(Q* a, MonoObject* boxedA, Q* b, MonoObject* boxedB);
    static MonoBoolean Quaternion_Inequality(Q* a, MonoObject* boxedA, Q* b, MonoObject* boxedB);
    static void Quaternion_Dot(Q* a, MonoObject* boxedA, Q* b, MonoObject* boxedB, float* result);
    static void Quaternion_Angle(Q* a, MonoObject* boxedA, Q* b, MonoObject* boxedB, float* result);
    static void Quaternion_Euler(V* euler, MonoObject* boxedEuler, Q* result);
    static void Quaternion_Euler2(float* x, float* y, float* z, Q* result);
    static MonoObject* Get_EulerAngle(Q* q, MonoObject* boxedQ, V* result);
    static void Get_Identity(Q* result);
};

}  // namespace rovane::script
