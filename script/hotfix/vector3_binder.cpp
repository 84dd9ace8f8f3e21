#include "script/hotfix/vector3_binder.h"

namespace rovane::script {

using script::RedirectionHandler;
using V = engine::Vector3;

void Vector3Binder::RegisterRedirections(script::Domain& domain) {
    Bind(domain);
    Redirect("NewVector3", RedirectionHandler::Of(&NewVector3));
    Redirect("NewVector3_2", RedirectionHandler::Of(&NewVector3_2));
    Redirect("Vector3_Add", RedirectionHandler::Of(&Vector3_Add));
    Redirect("Vector3_Subtraction", RedirectionHandler::Of(&Vector3_Subtraction));
    Redirect("Vector3_Multiply", RedirectionHandler::Of(&Vector3_Multiply));
    Redirect("Vector3_Multiply2", RedirectionHandler::Of(&Vector3_Multiply2));
    Redirect("Vector3_Division", RedirectionHandler::Of(&Vector3_Division));
    Redirect("Vector3_Negate", RedirectionHandler::Of(&Vector3_Negate));
    Redirect("Vector3_Equality", RedirectionHandler::Of(&Vector3_Equality));
    Redirect("Vector3_Inequality", RedirectionHandler::Of(&Vector3_Inequality));
    Redirect("Vector3_Dot", RedirectionHandler::Of(&Vector3_Dot));
    Redirect("Vector3_Cross", RedirectionHandler::Of(&Vector3_Cross));
    Redirect("Vector3_Distance", RedirectionHandler::Of(&Vector3_Distance));
    Redirect("Get_Magnitude", RedirectionHandler::Of(&Get_Magnitude));
    Redirect("Get_SqrMagnitude", RedirectionHandler::Of(&Get_SqrMagnitude));
    Redirect("Get_Normalized", RedirectionHandler::Of(&Get_Normalized));
    Redirect("Get_One", RedirectionHandler::Of(&Get_One));
    Redirect("Get_Zero", RedirectionHandler::Of(&Get_Zero));
    TakeCalls();
}

engine::Vector3 Vector3Binder::ParseVector3(const V* slot, MonoObject* boxed) {
    if (boxed == nullptr) return AssignFromStack(slot);
    return script::CallingBinder<Vector3Binder>(TYPE).ReadOperand(slot, boxed);
}

void Vector3Binder::PushVector3(const engine::Vector3& value, V* slot) {
    CopyValueTypeToStack(value, slot);
}

void Vector3Binder::NewVector3(float* x, float* y, float* z, V* result) {
    PushVector3({*x, *y, *z}, result);
}
void Vector3Binder::NewVector3_2(float* x, float* y, V* result) {
    PushVector3({*x, *y, 0}, result);
}

void Vector3Binder::Vector3_Add(V* a, MonoObject* boxedA, V* b, MonoObject* boxedB, V* result) {
    PushVector3(ParseVector3(a, boxedA) + ParseVector3(b, boxedB), result);
}
void Vector3Binder::Vector3_Subtraction(V* a, MonoObject* boxedA, V* b, MonoObject* boxedB, V* result) {
    PushVector3(ParseVector3(a, boxedA) - ParseVector3(b, boxedB), result);
}
void Vector3Binder::Vector3_Multiply(V* a, MonoObject* boxedA, float* d, V* result) {
    PushVector3(ParseVector3(a, boxedA) * *d, result);
}
void Vector3Binder::Vector3_Multiply2(float* d, V* a, MonoObject* boxedA, V* result) {
    PushVector3(*d * ParseVector3(a, boxedA), result);
}
void Vector3Binder::Vector3_Division(V* a, MonoObject* boxedA, float* d, V* result) {
    PushVector3(ParseVector3(a, boxedA) / *d, result);
}
void Vector3Binder::Vector3_Negate(V* a, MonoObject* boxedA, V* result) {
    PushVector3(-ParseVector3(a, boxedA), result);
}

MonoBoolean Vector3Binder::Vector3_Equality(V* a, MonoObject* boxedA, V* b, MonoObject* boxedB) {
    return ParseVector3(a, boxedA) == ParseVector3(b, boxedB);
}
MonoBoolean Vector3Binder::Vector3_Inequality(V* a, MonoObject* boxedA, V* b, MonoObject* boxedB) {
    return ParseVector3(a, boxedA) != ParseVector3(b, boxedB);
}
void Vector3Binder::Vector3_Dot(V* a, MonoObject* boxedA, V* b, MonoObject* boxedB, float* result) {
    *result = engine::Vector3::Dot(ParseVector3(a, boxedA), ParseVector3(b, boxedB));
}
void Vector3Binder::Vector3_Cross(V* a, MonoObject* boxedA, V* b, MonoObject* boxedB, V* result) {
    PushVector3(engine::Vector3::Cross(ParseVector3(a, boxedA), ParseVector3(b, boxedB)), result);
}
void Vector3Binder::Vector3_Distance(V* a, MonoObject* boxedA, V* b, MonoObject* boxedB, float* result) {
    *result = engine::Vector3::Distance(ParseVector3(a, boxedA), ParseVector3(b, boxedB));
}
void Vector3Binder::Get_Magnitude(V* a, MonoObject* boxedA, float* result) {
    *result = ParseVector3(a, boxedA).magnitude();
}
void Vector3Binder::Get_SqrMagnitude(V* a, MonoObject* boxedA, float* result) {
    *result = ParseVector3(a, boxedA).sqrMagnitude();
}
void Vector3Binder::Get_Normalized(V* a, MonoObject* boxedA, V* result) {
    PushVector3(ParseVector3(a, boxedA).normalized(), result);
}
void Vector3Binder::Get_One(V* result) {
    PushVector3(engine::Vector3::one(), result);
}
void Vector3Binder::Get_Zero(V* result) {
    PushVector3(engine::Vector3::zero(), result);
}

}  // namespace rovane::script
