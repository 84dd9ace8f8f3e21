// Clicks on the UI model from the input's pointer, for views that have no
// pointer events of their own (the headless view, fed by an input timeline):
// a press of the primary mouse button over a button and its release over the
// same button click it. Only reachable buttons take clicks (while a dialog is
// shown, its own), the one painted on top. The input's screen pixels (origin
// at the bottom left) are laid over a view of `width` x `height` pixels.
// Looks at the input only in frames where the primary button went down or
// up, so an idle frame costs nothing. Owned by its view; main thread only.
#pragma once

#include "engine/core/ref.h"
#include "engine/ui/button.h"

namespace rovane::engine {

class Input;

class PointerClicks {
  public:
    // Call once per frame, after the frame's input update. True when a
    // button was clicked (the model may have changed).
    bool Update(const Input& input, int width, int height);

  private:
    Ref<Button> _pressed;
};

}  // namespace rovane::engine
