#include "engine/rendering/world_draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/math/quaternion.h"
#include "engine/rendering/camera.h"
#include "engine/rendering/sprite.h"
#include "engine/rendering/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_model.h"

namespace rovane::engine {

namespace {

// A transform's place in the world, found in one walk up its parents: its
// position, rotation and scale by axes (the lossy scale of a hierarchy
// without skew).
struct WorldPlace {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
};

WorldPlace PlaceOf(const Transform& transform) {
    WorldPlace place{transform.localPosition, transform.localRotation, transform.localScale};
    for (const Transform* up = transform.parent(); up != nullptr; up = up->parent()) {
        place.position =
            up->localRotation * Vector3::Scale(up->localScale, place.position) + up->localPosition;
        place.rotation = up->localRotation * place.rotation;
        place.scale = Vector3::Scale(up->localScale, place.scale);
    }
    return place;
}

SpriteRenderer* Drawn(const SceneObject& object) {
    SpriteRenderer* renderer = object.GetComponent<SpriteRenderer>();
    return renderer != nullptr && renderer->enabled() ? renderer : nullptr;
}

}  // namespace

WorldDrawList WorldDrawList::Build(Vector2 pixels) {
    WorldDrawList list;
    // One pass over the scenes finds the main camera (the first, as
    // Camera::main() does) and the renderers; an object draws its first.
    Camera* camera = nullptr;
    std::vector<SpriteRenderer*> renderers;
    for (SceneObject* root : UiModel::Roots()) {
        root->VisitTree(false, [&](const SceneObject& object) {
            if (camera == nullptr) {
                for (Camera* candidate : object.GetComponents<Camera>()) {
                    if (candidate->enabled()) {
                        camera = candidate;
                        break;
                    }
                }
            }
            if (SpriteRenderer* renderer = Drawn(object)) renderers.push_back(renderer);
            return true;
        });
    }
    if (camera == nullptr) return list;
    list.hasCamera = true;
    list.background = camera->backgroundColor;
    if (!(camera->orthographicSize > 0) || !(pixels.y > 0)) return list;
    const float scale = pixels.y / (2 * camera->orthographicSize);
    const Vector3 eye = camera->sceneObject()->transform()->position();

    std::stable_sort(
        renderers.begin(), renderers.end(),
        [](const SpriteRenderer* a, const SpriteRenderer* b) { return a->sortingOrder < b->sortingOrder; });
    list.quads.reserve(renderers.size());
    for (SpriteRenderer* renderer : renderers) {
        const WorldPlace place = PlaceOf(*renderer->sceneObject()->transform());
        const Vector3& position = place.position;
        const Vector3& lossy = place.scale;
        WorldQuad quad;
        quad.centerX = (position.x - eye.x) * scale + pixels.x / 2;
        quad.centerY = pixels.y / 2 - (position.y - eye.y) * scale;
        const float width = renderer->size.x * lossy.x * scale;
        const float height = renderer->size.y * lossy.y * scale;
        quad.width = std::fabs(width);
        quad.height = std::fabs(height);
        // A negative scale mirrors, as a flip does.
        quad.flipX = renderer->flipX != (width < 0);
        quad.flipY = renderer->flipY != (height < 0);
        // Counter-clockwise in the world (y up) is clockwise on the screen (y down).
        // The turn of the world's x axis, seen from the camera.
        const Vector3 across = place.rotation * Vector3{1, 0, 0};
        quad.angle = -std::atan2(across.y, across.x) * Quaternion::RAD_2_DEG;
        quad.color = renderer->color;
        quad.sprite = renderer->LoadedSprite();
        if (quad.width <= 0 || quad.height <= 0 || quad.color.a <= 0) continue;
        list.quads.push_back(std::move(quad));
    }
    return list;
}

}  // namespace rovane::engine
