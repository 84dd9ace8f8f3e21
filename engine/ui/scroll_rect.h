// A scroll view of the UI model: the content rectangle that moves and the
// viewport rectangle it is seen through (weak handles; either may be absent).
// Main thread only.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_transform.h"

namespace rovane::engine {

class ScrollRect : public Behaviour {
  public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
};

}  // namespace rovane::engine
