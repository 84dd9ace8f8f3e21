// Default handlers of the script API's world drawing: Camera and
// SpriteRenderer. Colours and vectors travel by reference in the API's own
// layout. Main thread, like the engine objects.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <string>

#include "engine/rendering/camera.h"
#include "engine/rendering/sprite_renderer.h"
#include "script/api/call_binding_table.h"
#include "script/api/object_wrappers.h"
#include "script/runtime/detail/api_values.h"
#include "script/runtime/detail/handle_resolution.h"
#include "script/runtime/detail/mono_support.h"

namespace rovane::script::api {
namespace {

using detail::In;
using detail::Out;

// Both look-ups here name the class they expect, so a handle of another component type is not
// taken for a camera or a renderer.
engine::Camera& CameraOf(int64_t handle) {
    return detail::Resolve<engine::Camera>(handle, "camera");
}
engine::SpriteRenderer& RendererOf(int64_t handle) {
    return detail::Resolve<engine::SpriteRenderer>(handle, "sprite renderer");
}

}  // namespace

// Takes no handle because the main camera is looked up by the engine at each call. Without a main
// camera the script gets null.
MonoObject* Rovane_Engine_Camera_GetMain() {
    return ObjectWrappers::Get(mono_domain_get(), engine::Camera::main());
}
float Rovane_Engine_Camera_GetOrthographicSize(int64_t handle) {
    return CameraOf(handle).orthographicSize;
}
// Stores the size as passed, with no range check in this handler.
void Rovane_Engine_Camera_SetOrthographicSize(int64_t handle, float value) {
    CameraOf(handle).orthographicSize = value;
}
void Rovane_Engine_Camera_GetBackgroundColor(int64_t handle, engine::Color* value) {
    Out(value, CameraOf(handle).backgroundColor);
}
// In yields a value that is assigned to the camera, so a script that later changes its own colour
// variable does not change the background.
void Rovane_Engine_Camera_SetBackgroundColor(int64_t handle, engine::Color* value) {
    CameraOf(handle).backgroundColor = In(value);
}

void Rovane_Engine_Camera_WorldToScreen(int64_t handle, engine::Vector3* position, engine::Vector3* result) {
    // The point is computed in full before `result` is written, so a script may pass the same
    // variable for both parameters.
    const engine::Vector3 point =
        CameraOf(handle).WorldToScreenPoint({position->x, position->y, position->z});
    *result = {point.x, point.y, point.z};
}

void Rovane_Engine_Camera_ScreenToWorld(int64_t handle, engine::Vector3* position, engine::Vector3* result) {
    // The inverse direction of WorldToScreen, with the same order: the input is copied and
    // converted first, then the three results are stored.
    const engine::Vector3 point =
        CameraOf(handle).ScreenToWorldPoint({position->x, position->y, position->z});
    *result = {point.x, point.y, point.z};
}

// A sprite crosses to the script as its path string and not as a wrapper; ObjectWrappers makes
// wrappers for scene objects and components alone.
MonoString* Rovane_Engine_SpriteRenderer_GetSpritePath(int64_t handle) {
    return detail::SpritePath(RendererOf(handle).sprite);
}
void Rovane_Engine_SpriteRenderer_SetSpritePath(int64_t handle, MonoString* path) {
    // The counterpart of the getter: the path text is turned into the sprite reference that the
    // renderer holds.
    RendererOf(handle).sprite = detail::SpriteReference(path);
}
void Rovane_Engine_SpriteRenderer_GetColor(int64_t handle, engine::Color* value) {
    Out(value, RendererOf(handle).color);
}
void Rovane_Engine_SpriteRenderer_SetColor(int64_t handle, engine::Color* value) {
    RendererOf(handle).color = In(value);
}
void Rovane_Engine_SpriteRenderer_GetSize(int64_t handle, engine::Vector2* value) {
    Out(value, RendererOf(handle).size);
}
void Rovane_Engine_SpriteRenderer_SetSize(int64_t handle, engine::Vector2* value) {
    RendererOf(handle).size = In(value);
}
// The order is a signed 32-bit value on both sides, so negative orders pass through unchanged.
int32_t Rovane_Engine_SpriteRenderer_GetSortingOrder(int64_t handle) {
    return RendererOf(handle).sortingOrder;
}
void Rovane_Engine_SpriteRenderer_SetSortingOrder(int64_t handle, int32_t value) {
    RendererOf(handle).sortingOrder = value;
}
MonoBoolean Rovane_Engine_SpriteRenderer_GetFlipX(int64_t handle) {
    return RendererOf(handle).flipX;
}
// Flipping is a flag of its own on each axis and leaves the size untouched; a non-zero byte counts
// as true.
void Rovane_Engine_SpriteRenderer_SetFlipX(int64_t handle, MonoBoolean value) {
    RendererOf(handle).flipX = value != 0;
}
MonoBoolean Rovane_Engine_SpriteRenderer_GetFlipY(int64_t handle) {
    return RendererOf(handle).flipY;
}
void Rovane_Engine_SpriteRenderer_SetFlipY(int64_t handle, MonoBoolean value) {
    RendererOf(handle).flipY = value != 0;
}

}  // namespace rovane::script::api
