/*
 * Converts between world units and screen pixels for an orthographic view. Both conversions take
 * the camera's position, the current screen size and the scale from PixelsPerUnit, so they undo
 * each other while these stay the same and the scale is positive.
 */
#include "engine/rendering/camera.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_model.h"

namespace rovane::engine {

namespace {

Vector2& ViewScreen() {
    static Vector2 pixels;
    return pixels;
}

// Falls back to the world's origin for a camera without an object or transform.
Vector3 PositionOf(const Camera& camera) {
    const SceneObject* object = camera.sceneObject();
    if (object == nullptr) return {};
    const Transform* transform = object->GetComponent<Transform>();
    return transform != nullptr ? transform->position() : Vector3{};
}

}  // namespace

Camera* Camera::main() {
    std::vector<Camera*> cameras = UiModel::Visible<Camera>();
    return cameras.empty() ? nullptr : cameras.front();
}

void Camera::SetScreenSize(Vector2 pixels) {
    ViewScreen() = pixels;
}

Vector2 Camera::ScreenSize() {
    const Vector2 pixels = ViewScreen();
    // Both sides must be positive; otherwise the UI's size is used as a whole, never one side of
    // each.
    if (pixels.x > 0 && pixels.y > 0) return pixels;
    return UiLayout::ScreenSize();
}

float Camera::PixelsPerUnit() const {
    // The negated test also catches NaN. With size 5 and a screen 1080 high the scale is 1080 / 10
    // = 108.
    if (!(orthographicSize > 0)) return 0;
    return ScreenSize().y / (2 * orthographicSize);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector2 screen = ScreenSize();
    const Vector3 eye = PositionOf(*this);
    const float scale = PixelsPerUnit();
    return {(world.x - eye.x) * scale + screen.x / 2, (world.y - eye.y) * scale + screen.y / 2,
            world.z - eye.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& point) const {
    const Vector2 screen = ScreenSize();
    const Vector3 eye = PositionOf(*this);
    const float scale = PixelsPerUnit();
    // Without a scale the division is impossible, so every screen point maps to the camera's own x
    // and y.
    if (!(scale > 0)) return {eye.x, eye.y, eye.z + point.z};
    return {(point.x - screen.x / 2) / scale + eye.x, (point.y - screen.y / 2) / scale + eye.y,
            eye.z + point.z};
}

}  // namespace rovane::engine
