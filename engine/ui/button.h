// A push button of the UI model: its onClick event and whether it accepts
// presses. Renderers (and tests) press it with Click(). Main thread only.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/ui/ui_event.h"

namespace rovane::engine {

class Button : public Behaviour {
  public:
    bool interactable = true;
    UIEvent onClick;

    // A press: raises onClick when the button is interactable, enabled and
    // on an active object; returns whether it did.
    bool Click();
    // Whether a press would be accepted now.
    bool IsPressable() const { return interactable && isActiveAndEnabled(); }
};

}  // namespace rovane::engine
