/*
 * Serves the script API's Quaternion calls with native maths. RegisterRedirections binds the two
 * value types to the domain and then pairs each call name with a static handler. A handler reads
 * its operands from stack slots or boxed objects, computes with the engine's type and writes the
 * result to the slot it is given. Being static, handlers have no binder at hand, and those that
 * need one ask CallingBinder for it.
 */
#include "script/hotfix/quaternion_binder.h"

namespace rovane::script {

using script::RedirectionHandler;

// Each name must stay paired with the handler whose parameters fit that call. Both value types are
// bound first and TakeCalls comes last, after all the redirections.
void QuaternionBinder::RegisterRedirections(script::Domain& domain) {
    Bind(domain);
    BindVector3(domain);
    Redirect("NewQuaternion", RedirectionHandler::Of(&NewQuaternion));
    Redirect("Quaternion_Multiply", RedirectionHandler::Of(&Quaternion_Multiply));
    Redirect("Quaternion_Multiply2", RedirectionHandler::Of(&Quaternion_Multiply2));
    Redirect("Quaternion_Equality", RedirectionHandler::Of(&Quaternion_Equality));
    Redirect("Quaternion_Inequality", RedirectionHandler::Of(&Quaternion_Inequality));
    Redirect("Quaternion_Dot", RedirectionHandler::Of(&Quaternion_Dot));
    Redirect("Quaternion_Angle", RedirectionHandler::Of(&Quaternion_Angle));
    Redirect("Quaternion_Euler", RedirectionHandler::Of(&Quaternion_Euler));
    Redirect("Quaternion_Euler2", RedirectionHandler::Of(&Quaternion_Euler2));
    Redirect("Get_EulerAngle", RedirectionHandler::Of(&Get_EulerAngle));
    Redirect("Get_Identity", RedirectionHandler::Of(&Get_Identity));
    TakeCalls();
}

// With no box the slot alone is read and no binder is looked up; otherwise the calling binder
// reads the operand. Each operand is decided separately, so one call may mix both kinds.
engine::Quaternion QuaternionBinder::ParseQuaternion(const Q* slot, MonoObject* boxed) {
    if (boxed == nullptr) return AssignFromStack(slot);
    return script::CallingBinder<QuaternionBinder>(TYPE).ReadOperand(slot, boxed);
}

void QuaternionBinder::PushQuaternion(const engine::Quaternion& value, Q* slot) {
    CopyValueTypeToStack(value, slot);
}

void QuaternionBinder::NewQuaternion(float* x, float* y, float* z, float* w, Q* result) {
    PushQuaternion({*x, *y, *z, *w}, result);
}
void QuaternionBinder::Quaternion_Multiply(Q* a, MonoObject* boxedA, Q* b, MonoObject* boxedB, Q* result) {
    // The product is not commutative, so `a` must stay on the left. It is computed in full before
    // the slot is written, so `result` may share storage with an operand.
    PushQuaternion(ParseQuaternion(a, boxedA) * ParseQuaternion(b, boxedB), result);
}
MonoObject* QuaternionBinder::Quaternion_Multiply2(Q* q, MonoObject* boxedQ, V* v, MonoObject* boxedV,
                                                   V* result) {
    QuaternionBinder& self = script::CallingBinder<QuaternionBinder>(TYPE);
    // Unlike a quaternion result, a Vector3 result also yields an object from PushVector3, which
    // has to be handed back to the caller.
    return self.PushVector3(ParseQuaternion(q, boxedQ) * self.ParseVector3(v, boxedV), result);
}
MonoBoolean QuaternionBinder::Quaternion_Equality(Q* a, MonoObject* boxedA, Q* b, MonoObject* boxedB) {
    return ParseQuaternion(a, boxedA) == ParseQuaternion(b, boxedB);
}
MonoBoolean QuaternionBinder::Quaternion_Inequality(Q* a, MonoObject* boxedA, Q* b, MonoObject* boxedB) {
    return ParseQuaternion(a, boxedA) != ParseQuaternion(b, boxedB);
}
void QuaternionBinder::Quaternion_Dot(Q* a, MonoObject* boxedA, Q* b, MonoObject* boxedB, float* result) {
    *result = engine::Quaternion::Dot(ParseQuaternion(a, boxedA), ParseQuaternion(b, boxedB));
}
void QuaternionBinder::Quaternion_Angle(Q* a, MonoObject* boxedA, Q* b, MonoObject* boxedB, float* result) {
    *result = engine::Quaternion::Angle(ParseQuaternion(a, boxedA), ParseQuaternion(b, boxedB));
}
void QuaternionBinder::Quaternion_Euler(V* euler, MonoObject* boxedEuler, Q* result) {
    QuaternionBinder& self = script::CallingBinder<QuaternionBinder>(TYPE);
    PushQuaternion(engine::Quaternion::Euler(self.ParseVector3(euler, boxedEuler)), result);
}
void QuaternionBinder::Quaternion_Euler2(float* x, float* y, float* z, Q* result) {
    // Three separate floats need no Vector3 operand, hence no binder lookup, unlike
    // Quaternion_Euler.
    PushQuaternion(engine::Quaternion::Euler(*x, *y, *z), result);
}
MonoObject* QuaternionBinder::Get_EulerAngle(Q* q, MonoObject* boxedQ, V* result) {
    QuaternionBinder& self = script::CallingBinder<QuaternionBinder>(TYPE);
    return self.PushVector3(ParseQuaternion(q, boxedQ).eulerAngles(), result);
}
void QuaternionBinder::Get_Identity(Q* result) {
    PushQuaternion(engine::Quaternion::identity(), result);
}

}  // namespace rovane::script
