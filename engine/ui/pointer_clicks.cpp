/*
 * Pairs a press with a later release through `_pressed`, building the layout afresh for the hit
 * test in each frame that has either.
 */
#include "engine/ui/pointer_clicks.h"

#include "engine/input/input.h"
#include "engine/ui/ui_layout.h"

namespace rovane::engine {

namespace {

Button* ButtonUnder(const Input& input, int width, int height) {
    const Vector3 pointer = input.mousePosition();
    const UiDrawList list = UiLayout::Build(UiLayout::ScreenSize(), width, height);
    // The layout's pixels grow downwards.
    return list.ButtonAt(pointer.x, static_cast<float>(height) - pointer.y);
}

}  // namespace

bool PointerClicks::Update(const Input& input, int width, int height) {
    const bool down = input.GetMouseButtonDown(0);
    const bool up = input.GetMouseButtonUp(0);
    if (!down && !up) return false;
    Button* under = ButtonUnder(input, width, height);
    if (down) {
        _pressed = under;
        return false;
    }
    // A button destroyed since the press reads null here, as does a press that hit none, so the
    // release clicks nothing.
    Button* held = _pressed.Get();
    _pressed = nullptr;
    if (held == nullptr || held != under) return false;
    held->Click();
    return true;
}

}  // namespace rovane::engine
