/*
 * Intersects pixel rectangles and uses the result to find the button under a point.
 */
#include "engine/ui/ui_draw_list.h"

#include <algorithm>

namespace rovane::engine {

PixelRect PixelRect::Intersect(const PixelRect& other) const {
    const float left = std::max(x, other.x);
    const float top = std::max(y, other.y);
    const float right = std::min(this->right(), other.right());
    const float bottom = std::min(this->bottom(), other.bottom());
    // The negated tests also catch a NaN width or height, which would pass a plain "right <=
    // left".
    if (!(right > left) || !(bottom > top)) return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

Button* UiDrawList::ButtonAt(float x, float y) const {
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        if (item->kind != UiDrawItem::Kind::Button || !item->reachable) continue;
        // A button scrolled out of its viewport has an empty overlap and cannot be hit.
        if (item->rect.Intersect(item->clip).Contains(x, y)) return item->button;
    }
    return nullptr;
}

}  // namespace rovane::engine
