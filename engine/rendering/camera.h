// An orthographic camera: what part of the world a drawing view shows. The
// view's height spans twice `orthographicSize` world units around the
// camera's transform position (x, y; its rotation is not applied); the width
// follows from the screen's aspect ratio. The view first fills the screen
// with `backgroundColor`, then draws the world's sprites over it.
//
// Screen points are pixels of the game's screen with the origin at its lower
// left corner; z is the distance in front of the camera (world z minus the
// camera's). The screen is the area a drawing view gives the game
// (SetScreenSize), else the canvas units of the UI's screen. A behaviour on a
// scene object; main thread only.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace rovane::engine {

class Camera : public Behaviour {
  public:
    float orthographicSize = 5;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

    // The first enabled camera on an active object, in drawing order; null
    // when there is none.
    static Camera* main();

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // Screen pixels per world unit (0 for a camera without a size).
    float PixelsPerUnit() const;

    // The pixels of the game's screen, as a drawing view shows it; {0, 0}
    // goes back to the UI's screen size.
    static void SetScreenSize(Vector2 pixels);
    static Vector2 ScreenSize();
};

}  // namespace rovane::engine
