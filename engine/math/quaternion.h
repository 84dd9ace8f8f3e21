// A rotation as a unit quaternion (x, y, z, w), with the engine's
// operations. Euler angles are in degrees and applied z first, then x, then y
// (the order the engine's transforms use). Two rotations are equal when their
// dot product is above 1 - 1e-6, as in the script API. A plain value; any
// thread.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/math/vector3.h"

namespace rovane::engine {

struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    static float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // The angle in degrees between two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b) {
        const float dot = std::min(std::fabs(Dot(a, b)), 1.0f);
        return dot > 1.0f - 1e-6f ? 0.0f : std::acos(dot) * 2.0f * RAD_2_DEG;
    }
    static Quaternion Euler(float ex, float ey, float ez) {
        const float hx = ex * DEG_2_RAD * 0.5f, hy = ey * DEG_2_RAD * 0.5f, hz = ez * DEG_2_RAD * 0.5f;
        const Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
        const Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
        const Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
        return qy * qx * qz;
    }
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }

    // Degrees, each in [0, 360).
    Vector3 eulerAngles() const {
        const float sinX = 2.0f * (w * x - y * z);
        const float ex = std::fabs(sinX) >= 1.0f ? std::copysign(HALF_PI, sinX) : std::asin(sinX);
        const float ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
        const float ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
        return {Wrap(ex * RAD_2_DEG), Wrap(ey * RAD_2_DEG), Wrap(ez * RAD_2_DEG)};
    }
    // The inverse of a unit quaternion.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }

    friend Quaternion operator*(const Quaternion& a, const Quaternion& b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // `v` rotated by `q`.
    friend Vector3 operator*(const Quaternion& q, const Vector3& v) {
        const float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
        const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
        const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
        return {(1 - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                (xy + wz) * v.x + (1 - (xx + zz)) * v.y + (yz - wx) * v.z,
                (xz - wy) * v.x + (yz + wx) * v.y + (1 - (xx + yy)) * v.z};
    }
    friend bool operator==(const Quaternion& a, const Quaternion& b) { return Dot(a, b) > 1.0f - 1e-6f; }
    friend bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }

    static constexpr float DEG_2_RAD = 3.14159265358979323846f / 180.0f;
    static constexpr float RAD_2_DEG = 180.0f / 3.14159265358979323846f;
    static constexpr float HALF_PI = 3.14159265358979323846f / 2.0f;

  private:
    static float Wrap(float degrees) { return degrees < 0 ? degrees + 360.0f : degrees; }
};

}  // namespace rovane::engine
