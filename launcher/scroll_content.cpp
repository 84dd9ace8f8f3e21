/*
 * Scrolls by raising the content's anchored position once a frame. The limit is worked out afresh
 * from the current heights, so content that grows while it is shown starts moving again. Nothing
 * is remembered between frames but the position itself.
 */
#include "launcher/scroll_content.h"

#include <mutex>

#include "engine/core/field_table.h"
#include "engine/core/time.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/ui_types.h"

namespace rovane::launcher {

void ScrollContent::LateUpdate() {
    engine::ScrollRect* view = scroll.Get();
    if (view == nullptr) return;
    engine::RectTransform* content = view->content.Get();
    if (content == nullptr) return;
    // A scroll view without its own viewport is seen through its own rectangle.
    engine::RectTransform* viewport = view->viewport.Get();
    if (viewport == nullptr) viewport = view->sceneObject()->GetComponent<engine::RectTransform>();
    if (viewport == nullptr) return;
    const float contentHeight = content->RectSize().y;
    const float viewportHeight = viewport->RectSize().y;
    // Content 1000 high in a viewport of 600 moves while y is below 400; content shorter than the
    // viewport has a negative limit and stays at a y of 0.
    if (content->anchoredPosition.y < contentHeight - viewportHeight) {
        content->anchoredPosition.y += speed * engine::Time::deltaTime();
        engine::UiModel::MarkChanged();
    }
}

void ScrollContent::RegisterType() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterUiTypes();
        engine::RegisterComponentType<ScrollContent>(
            "ScrollContent", {engine::Field<ScrollContent>("scroll", &ScrollContent::scroll),
                              engine::Field<ScrollContent>("speed", &ScrollContent::speed)});
    });
}

}  // namespace rovane::launcher
