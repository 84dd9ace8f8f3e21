// The value-type binder of the script API's Vector3: its redirections serve
// the Vector3 calls of the API (construction, arithmetic, comparison, dot and
// cross products, distance, lengths, normalising, the constants) with the
// engine's own engine::Vector3 operations. Made by the value-type binder
// helper for each domain and owned by it; the handlers run on any attached
// thread of that domain.
#pragma once

#include <mono/metadata/object.h>

#include "engine/math/vector3.h"
#include "script/api/call_binding_table.h"
#include "script/api/value_type_binder_of.h"

namespace rovane::script {

class Vector3Binder : public script::ValueTypeBinderOf<engine::Vector3> {
  public:
    static constexpr const char* TYPE = "Rovane.Engine.Vector3";

    Vector3Binder() : ValueTypeBinderOf(TYPE) {}
    void RegisterRedirections(script::Domain& domain) override;

  private:
    // An operand from its slot, or from `boxed` (a boxed Vector3 only).
    static engine::Vector3 ParseVector3(const engine::Vector3* slot, MonoObject* boxed);
    static void PushVector3(const engine::Vector3& value, engine::Vector3* slot);

    static void NewVector3(float* x, float* y, float* z, engine::Vector3* result);
    static void NewVector3_2(float* x, float* y, engine::Vector3* result);
    static void Vector3_Add(engine::Vector3* a, MonoObject* boxedA, engine::Vector3* b, MonoObject* boxedB,
                            engine::Vector3* result);
    static void Vector3_Subtraction(engine::Vector3* a, MonoObject* boxedA, engine::Vector3* b,
                                    MonoObject* boxedB, engine::Vector3* result);
    static void Vector3_Multiply(engine::Vector3* a, MonoObject* boxedA, float* d, engine::Vector3* result);
    static void Vector3_Multiply2(float* d, engine::Vector3* a, MonoObject* boxedA, engine::Vector3* result);
    static void Vector3_Division(engine::Vector3* a, MonoObject* boxedA, float* d, engine::Vector3* result);
    static void Vector3_Negate(engine::Vector3* a, MonoObject* boxedA, engine::Vector3* result);
    static MonoBoolean Vector3_Equality(engine::Vector3* a, MonoObject* boxedA, engine::Vector3* b,
                                        MonoObject* boxedB);
    static MonoBoolean Vector3_Inequality(engine::Vector3* a, MonoObject* boxedA, engine::Vector3* b,
                                          MonoObject* boxedB);
    static void Vector3_Dot(engine::Vector3* a, MonoObject* boxedA, engine::Vector3* b, MonoObject* boxedB,
                            float* result);
    static void Vector3_Cross(engine::Vector3* a, MonoObject* boxedA, engine::Vector3* b, MonoObject* boxedB,
                              engine::Vector3* result);
    static void Vector3_Distance(engine::Vector3* a, MonoObject* boxedA, engine::Vector3* b,
                                 MonoObject* boxedB, float* result);
    static void Get_Magnitude(engine::Vector3* a, MonoObject* boxedA, float* result);
    static void Get_SqrMagnitude(engine::Vector3* a, MonoObject* boxedA, float* result);
    static void Get_Normalized(engine::Vector3* a, MonoObject* boxedA, engine::Vector3* result);
    static void Get_One(engine::Vector3* result);
    static void Get_Zero(engine::Vector3* result);
};

}  // namespace rovane::script
