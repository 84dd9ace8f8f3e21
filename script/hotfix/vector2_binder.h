// The value-type binder of the script API's Vector2: its redirections serve
// the Vector2 calls of the API (construction, arithmetic, comparison, the
// conversions to and from Vector3, dot product and distance on the widened
// vectors, lengths, normalising, the constants) with the engine's own
// engine::Vector2 operations. Vector3 operands and results go through
// Vector3Operands. Made by the value-type binder helper for each domain and
// owned by it; the handlers run on any attached thread of that domain.
#pragma once

#include <mono/metadata/object.h>

#include "engine/math/vector2.h"
#include "script/api/call_binding_table.h"
#include "script/api/value_type_binder_of.h"
#include "script/hotfix/vector3_operands.h"

namespace rovane::script {

class Vector2Binder : public script::ValueTypeBinderOf<engine::Vector2>, public Vector3Operands {
  public:
    static constexpr const char* TYPE = "Rovane.Engine.Vector2";

    Vector2Binder() : ValueTypeBinderOf(TYPE) {}
    void RegisterRedirections(script::Domain& domain) override;

  private:
    using P = engine::Vector2;
    using V = engine::Vector3;

    // An operand from its slot, or from `boxed` (a boxed Vector2 only).
    static engine::Vector2 ParseVector2(const P* slot, MonoObject* boxed);
    static void PushVector2(const engine::Vector2& value, P* slot);

    static void NewVector2(float* x, float* y, P* result);
    static void Vector2_Add(P* a, MonoObject* boxedA, P* b, MonoObject* boxedB, P* result);
    static void Vector2_Subtraction(P* a, MonoObject* boxedA, P* b, MonoObject* boxedB, P* result);
    static void Vector2_Multiply(P* a, MonoObject* boxedA, float* d, P* result);
    static void Vector2_Multiply2(float* d, P* a, MonoObject* boxedA, P* result);
    static void Vector2_Division(P* a, MonoObject* boxedA, float* d, P* result);
    static void Vector2_Negate(P* a, MonoObject* boxedA, P* result);
    static MonoBoolean Vector2_Equality(P* a, MonoObject* boxedA, P* b, MonoObject* boxedB);
    static MonoBoolean Vector2_Inequality(P* a, MonoObject* boxedA, P* b, MonoObject* boxedB);
    static MonoObject* Vector2_Implicit(P* a, MonoObject* boxedA, V* result);
    static void Vector2_Implicit2(V* a, MonoObject* boxedA, P* result);
    static void Vector2_Dot(P* a, MonoObject* boxedA, P* b, MonoObject* boxedB, float* result);
    static void Vector2_Distance(P* a, MonoObject* boxedA, P* b, MonoObject* boxedB, float* result);
    static void Get_Magnitude(P* a, MonoObject* boxedA, float* result);
    static void Get_SqrMagnitude(P* a, MonoObject* boxedA, float* result);
    static void Get_Normalized(P* a, MonoObject* boxedA, P* result);
    static void Get_One(P* result);
    static void Get_Zero(P* result);
};

}  // namespace rovane::script
