/*
 * Works out sizes by recursing up through the ancestors' rectangles, with nothing cached.
 */
#include "engine/ui/rect_transform.h"

#include "engine/scene/scene_object.h"

namespace rovane::engine {

RectTransform* RectTransform::ParentRect() const {
    SceneObject* object = sceneObject();
    if (object == nullptr || object->parent() == nullptr) return nullptr;
    return object->parent()->GetComponentInParent<RectTransform>();
}

Vector2 RectTransform::RectSize() const {
    Vector2 parentSize;
    if (const RectTransform* parent = ParentRect()) parentSize = parent->RectSize();
    // A parent 800 wide, anchors from 0.25 to 0.75 and a size delta of -20 give 800 * 0.5 - 20 =
    // 380.
    return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

}  // namespace rovane::engine
