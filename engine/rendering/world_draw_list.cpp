#include "engine/rendering/world_draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/rendering/camera.h"
#include "engine/rendering/sprite.h"
#include "engine/rendering/sprite_renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/ui_model.h"

namespace engine {

WorldDrawList WorldDrawList::Build(Vector2 pixels) {
    WorldDrawList list;
    Camera* camera = Camera::main();
    if (camera == nullptr) return list;
    list.hasCamera = true;
    list.background = camera->backgroundColor;
    if (!(camera->orthographicSize > 0) || !(pixels.y > 0)) return list;
    const float scale = pixels.y / (2 * camera->orthographicSize);
    const Transform* eyeTransform = camera->sceneObject()->GetComponent<Transform>();
    const Vector3 eye = eyeTransform != nullptr ? eyeTransform->position() : Vector3{};

    std::vector<SpriteRenderer*> renderers = UiModel::Visible<SpriteRenderer>();
    std::stable_sort(renderers.begin(), renderers.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    list.quads.reserve(renderers.size());
    for (SpriteRenderer* renderer : renderers) {
        const Transform* transform = renderer->sceneObject()->GetComponent<Transform>();
        if (transform == nullptr) continue;
        const Vector3 position = transform->position();
        const Vector3 lossy = transform->lossyScale();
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
        quad.angle = -transform->eulerAngles().z;
        quad.color = renderer->color;
        quad.sprite = renderer->LoadedSprite();
        if (quad.width <= 0 || quad.height <= 0 || quad.color.a <= 0) continue;
        list.quads.push_back(std::move(quad));
    }
    return list;
}

}  // namespace engine
