// A text label of the UI model: what renderers draw for the object. A
// behaviour so that it can be disabled (a disabled label is not drawn).
//
// `text` is the stored field and may be assigned directly (scene documents,
// set-up code); SetText() is the way to change a label that someone watches:
// it raises `onTextChanged` at once, so that a renderer that writes lines can
// show every message, not only the one left at the end of a frame. Listeners
// belong to whoever added them and must be removed before they go away.
// `alignment` places the text inside the object's rectangle for renderers
// that draw it at its position. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/ui/ui_event.h"

namespace rovane::engine {

// Where a text sits in its rectangle; stored as its number.
enum class TextAnchor : int32_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Behaviour {
  public:
    std::string text;
    int fontSize = 14;
    Color color;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // Raised by SetText after the text changed.
    UIEvent onTextChanged;

    // Sets `text`; when it differs from the current text, counts a change and
    // raises `onTextChanged`. Setting the same text again raises nothing.
    void SetText(std::string value);
    // How many times SetText changed the text.
    uint64_t changeCount() const { return _changeCount; }

  private:
    uint64_t _changeCount = 0;
};

}  // namespace rovane::engine
