// Lays the UI model out for a view that draws it: every visible object's
// rectangle from its rect transform (anchors, pivot, anchored position, size
// delta, local scale, relative to the nearest ancestor that has one, else to
// the whole screen; the object's transform's local position moves it further,
// in canvas units), and from them the draw list of the frame. Roots are
// painted in ascending sortingOrder of their canvas (0 without one), shown
// dialogs after the others in showing order, and otherwise in scene order;
// each subtree depth first in hierarchy order, on one object its face (an
// Image, or a Button's face tinted by the Image), then its slider, then its
// labels. Objects below a scroll view's viewport (or the scroll view's own
// rectangle when it names none) are clipped to it. The screen, `screen`
// canvas units wide and high, is scaled uniformly to fit the view and
// centred in it. Stateless; reads the current engine's scenes. Main thread
// only.
#pragma once

#include "engine/math/vector2.h"
#include "engine/ui/ui_draw_list.h"

namespace rovane::engine {

// The pointer and keyboard state a drawing view passes in for the buttons'
// looks. Any pointer may be null.
struct UiPointerState {
    const Button* hovered = nullptr;
    const Button* pressed = nullptr;
    const Button* focused = nullptr;
};

class UiLayout {
  public:
    // The screen of a model without a canvas scaler (the scaler's default).
    static constexpr float DEFAULT_WIDTH = 800;
    static constexpr float DEFAULT_HEIGHT = 600;

    // The canvas units of the whole screen: the reference resolution of the
    // first visible canvas scaler, else DEFAULT_WIDTH x DEFAULT_HEIGHT.
    static Vector2 ScreenSize();
    // The frame's draw list for a view of `width` x `height` pixels.
    static UiDrawList Build(Vector2 screen, int width, int height, const UiPointerState& pointer = {});
};

}  // namespace rovane::engine
