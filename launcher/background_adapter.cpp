#include "launcher/background_adapter.h"

#include <algorithm>
#include <mutex>

#include "engine/core/field_table.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/ui_types.h"

namespace rovane::launcher {

void BackgroundAdapter::OnStart() {
    if (_scaler.Get() == nullptr) _scaler = sceneObject()->GetComponentInParent<engine::CanvasScaler>();
    engine::CanvasScaler* scaler = _scaler.Get();
    if (scaler == nullptr) return;
    auto* canvas = scaler->sceneObject()->GetComponent<engine::RectTransform>();
    auto* own = sceneObject()->GetComponent<engine::RectTransform>();
    if (canvas == nullptr || own == nullptr) return;
    const engine::Vector2 reference = scaler->referenceResolution;
    // A reference of no size would give an infinite scale: that axis says nothing.
    float scale = 0;
    if (reference.x > 0) scale = std::max(scale, canvas->sizeDelta.x / reference.x);
    if (reference.y > 0) scale = std::max(scale, canvas->sizeDelta.y / reference.y);
    if (!(scale > 0)) return;
    if (own->localScale == engine::Vector3{scale, scale, scale}) return;
    own->localScale = {scale, scale, scale};
    engine::UiModel::MarkChanged();
}

void BackgroundAdapter::RegisterType() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterUiTypes();
        engine::RegisterComponentType<BackgroundAdapter>(
            "BackgroundAdapter", {engine::Field<BackgroundAdapter>("_scaler", &BackgroundAdapter::_scaler)});
    });
}

}  // namespace rovane::launcher
