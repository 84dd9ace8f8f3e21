// Marks the root of a modal dialog in the UI model, so that renderers can
// tell which dialogs are shown and in which order they appeared (the last
// shown is on top). Whoever shows the dialog calls MarkShown() each time it
// shows it; the dialog's texts and buttons are the ones in its subtree.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/behaviour.h"

namespace rovane::engine {

class Dialog : public Behaviour {
  public:
    // Gives the dialog a showing order later than every dialog shown before.
    void MarkShown();
    // 0 until first shown.
    int64_t shownSequence() const { return _shownSequence; }

  private:
    int64_t _shownSequence = 0;
};

}  // namespace rovane::engine
