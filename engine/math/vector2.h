// A two-component float vector (positions and sizes of the UI model, stored
// fields), with the engine's arithmetic. Equality as for Vector3 (difference
// shorter than 1e-5). Converts to a Vector3 with z = 0 and from one (z
// dropped). A plain value; any thread.
#pragma once

#include <cmath>

#include "engine/math/vector3.h"

namespace rovane::engine {

struct Vector2 {
    float x = 0;
    float y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}
    // Drops z.
    constexpr explicit Vector2(const Vector3& v) : x(v.x), y(v.y) {}
    // Widens with z = 0.
    constexpr Vector3 ToVector3() const { return {x, y, 0}; }

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }

    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {
        const float length = magnitude();
        return length > 1e-5f ? *this / length : zero();
    }

    // Computed on the vectors widened to three components with z = 0.
    static float Dot(const Vector2& a, const Vector2& b) {
        return Vector3::Dot(a.ToVector3(), b.ToVector3());
    }
    static float Distance(const Vector2& a, const Vector2& b) {
        return Vector3::Distance(a.ToVector3(), b.ToVector3());
    }

    Vector2 operator+(const Vector2& other) const { return {x + other.x, y + other.y}; }
    Vector2 operator-(const Vector2& other) const { return {x - other.x, y - other.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float scale) const { return {x * scale, y * scale}; }
    friend Vector2 operator*(float scale, const Vector2& v) { return v * scale; }
    Vector2 operator/(float divisor) const { return {x / divisor, y / divisor}; }

    friend bool operator==(const Vector2& a, const Vector2& b) { return (a - b).sqrMagnitude() < 1e-10f; }
    friend bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }
};

}  // namespace rovane::engine
