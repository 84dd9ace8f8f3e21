#include "script/hotfix/vector2_binder.h"

namespace rovane::script {

using script::RedirectionHandler;

void Vector2Binder::RegisterRedirections(script::Domain& domain) {
    Bind(domain);
    BindVector3(domain);
    Redirect("NewVector2", RedirectionHandler::Of(&NewVector2));
    Redirect("Vector2_Add", RedirectionHandler::Of(&Vector2_Add));
    Redirect("Vector2_Subtraction", RedirectionHandler::Of(&Vector2_Subtraction));
    Redirect("Vector2_Multiply", RedirectionHandler::Of(&Vector2_Multiply));
    Redirect("Vector2_Multiply2", RedirectionHandler::Of(&Vector2_Multiply2));
    Redirect("Vector2_Division", RedirectionHandler::Of(&Vector2_Division));
    Redirect("Vector2_Negate", RedirectionHandler::Of(&Vector2_Negate));
    Redirect("Vector2_Equality", RedirectionHandler::Of(&Vector2_Equality));
    Redirect("Vector2_Inequality", RedirectionHandler::Of(&Vector2_Inequality));
    Redirect("Vector2_Implicit", RedirectionHandler::Of(&Vector2_Implicit));
    Redirect("Vector2_Implicit2", RedirectionHandler::Of(&Vector2_Implicit2));
    Redirect("Vector2_Dot", RedirectionHandler::Of(&Vector2_Dot));
    Redirect("Vector2_Distance", RedirectionHandler::Of(&Vector2_Distance));
    Redirect("Get_Magnitude", RedirectionHandler::Of(&Get_Magnitude));
    Redirect("Get_SqrMagnitude", RedirectionHandler::Of(&Get_SqrMagnitude));
    Redirect("Get_Normalized", RedirectionHandler::Of(&Get_Normalized));
    Redirect("Get_One", RedirectionHandler::Of(&Get_One));
    Redirect("Get_Zero", RedirectionHandler::Of(&Get_Zero));
    TakeCalls();
}

engine::Vector2 Vector2Binder::ParseVector2(const P* slot, MonoObject* boxed) {
    if (boxed == nullptr) return AssignFromStack(slot);
    return script::CallingBinder<Vector2Binder>(TYPE).ReadOperand(slot, boxed);
}

void Vector2Binder::PushVector2(const engine::Vector2& value, P* slot) {
    CopyValueTypeToStack(value, slot);
}

void Vector2Binder::NewVector2(float* x, float* y, P* result) {
    PushVector2({*x, *y}, result);
}
void Vector2Binder::Vector2_Add(P* a, MonoObject* boxedA, P* b, MonoObject* boxedB, P* result) {
    PushVector2(ParseVector2(a, boxedA) + ParseVector2(b, boxedB), result);
}
void Vector2Binder::Vector2_Subtraction(P* a, MonoObject* boxedA, P* b, MonoObject* boxedB, P* result) {
    PushVector2(ParseVector2(a, boxedA) - ParseVector2(b, boxedB), result);
}
void Vector2Binder::Vector2_Multiply(P* a, MonoObject* boxedA, float* d, P* result) {
    PushVector2(ParseVector2(a, boxedA) * *d, result);
}
void Vector2Binder::Vector2_Multiply2(float* d, P* a, MonoObject* boxedA, P* result) {
    PushVector2(*d * ParseVector2(a, boxedA), result);
}
void Vector2Binder::Vector2_Division(P* a, MonoObject* boxedA, float* d, P* result) {
    PushVector2(ParseVector2(a, boxedA) / *d, result);
}
void Vector2Binder::Vector2_Negate(P* a, MonoObject* boxedA, P* result) {
    PushVector2(-ParseVector2(a, boxedA), result);
}
MonoBoolean Vector2Binder::Vector2_Equality(P* a, MonoObject* boxedA, P* b, MonoObject* boxedB) {
    return ParseVector2(a, boxedA) == ParseVector2(b, boxedB);
}
MonoBoolean Vector2Binder::Vector2_Inequality(P* a, MonoObject* boxedA, P* b, MonoObject* boxedB) {
    return ParseVector2(a, boxedA) != ParseVector2(b, boxedB);
}
MonoObject* Vector2Binder::Vector2_Implicit(P* a, MonoObject* boxedA, V* result) {
    Vector2Binder& self = script::CallingBinder<Vector2Binder>(TYPE);
    return self.PushVector3(ParseVector2(a, boxedA).ToVector3(), result);
}
void Vector2Binder::Vector2_Implicit2(V* a, MonoObject* boxedA, P* result) {
    Vector2Binder& self = script::CallingBinder<Vector2Binder>(TYPE);
    PushVector2(engine::Vector2(self.ParseVector3(a, boxedA)), result);
}
void Vector2Binder::Vector2_Dot(P* a, MonoObject* boxedA, P* b, MonoObject* boxedB, float* result) {
    *result = engine::Vector2::Dot(ParseVector2(a, boxedA), ParseVector2(b, boxedB));
}
void Vector2Binder::Vector2_Distance(P* a, MonoObject* boxedA, P* b, MonoObject* boxedB, float* result) {
    *result = engine::Vector2::Distance(ParseVector2(a, boxedA), ParseVector2(b, boxedB));
}
void Vector2Binder::Get_Magnitude(P* a, MonoObject* boxedA, float* result) {
    *result = ParseVector2(a, boxedA).magnitude();
}
void Vector2Binder::Get_SqrMagnitude(P* a, MonoObject* boxedA, float* result) {
    *result = ParseVector2(a, boxedA).sqrMagnitude();
}
void Vector2Binder::Get_Normalized(P* a, MonoObject* boxedA, P* result) {
    PushVector2(ParseVector2(a, boxedA).normalized(), result);
}
void Vector2Binder::Get_One(P* result) {
    PushVector2(engine::Vector2::one(), result);
}
void Vector2Binder::Get_Zero(P* result) {
    PushVector2(engine::Vector2::zero(), result);
}

}  // namespace rovane::script
