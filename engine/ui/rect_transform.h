// The transform of a UI object: where its rectangle sits relative to its
// parent's rectangle (anchors, pivot, anchored position), how much larger it
// is than the anchored area (size delta), and its local scale. A plain
// component on the object; renderers and layout behaviours (scrolling,
// background scaling) read and write it. Main thread only.
#pragma once

#include "engine/core/component.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace rovane::engine {

class RectTransform : public Component {
  public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};
    Vector3 localScale{1, 1, 1};

    // The rectangle's size: the parent rectangle's size times the anchors'
    // spread, plus the size delta (just the size delta when the anchors
    // meet, or when no ancestor object has a rectangle transform).
    Vector2 RectSize() const;
    // The nearest rectangle transform on an ancestor object, or null.
    RectTransform* ParentRect() const;
};

}  // namespace rovane::engine
