// A two-component float vector (positions and sizes of the UI model, stored
// fields). A plain value; any thread.
#pragma once

namespace engine {

struct Vector2 {
    float x = 0;
    float y = 0;
    friend bool operator==(const Vector2&, const Vector2&) = default;
    Vector2 operator+(const Vector2& other) const { return {x + other.x, y + other.y}; }
    Vector2 operator-(const Vector2& other) const { return {x - other.x, y - other.y}; }
    Vector2 operator*(float scale) const { return {x * scale, y * scale}; }
};

}  // namespace engine
