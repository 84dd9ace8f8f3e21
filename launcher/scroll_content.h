// ScrollContent: a behaviour that slowly scrolls the content of a scroll view
// upwards at `speed` units per second until the content's bottom edge reaches
// the viewport's, then leaves it there (credits, notices on the update
// screen). It moves the content after every behaviour's per-frame work, so a
// layout made during the frame is already in place. `scroll` is a weak handle
// set in the scene; without a scroll view or content nothing moves. Owned by
// its scene object; main thread only.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/ui/scroll_rect.h"

namespace rovane::launcher {

class ScrollContent final : public engine::Behaviour {
  public:
    engine::Ref<engine::ScrollRect> scroll;
    float speed = 0;

    void LateUpdate() override;

    // Registers the component type and its stored fields (scroll, speed).
    static void RegisterType();
};

}  // namespace rovane::launcher
