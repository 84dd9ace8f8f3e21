// The keyboard side of a view of the UI model: which button keys act on (the
// top dialog's buttons, or with no dialog the screen's from the top down),
// the presses made through it, and the dialogs those presses answered.
// Left/Right (Previous/Next) move the selection, Enter presses the selected
// button, a letter presses the one button whose caption starts with it, and
// "q" (or Quit) asks the app to quit when no dialog is shown and no button
// starts with it (userQuit() then tells). A newly shown dialog starts at its
// first button.
//
// Shared by the terminal and the window views; each owns one. Main thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ui/ui_snapshot.h"

namespace rovane::engine {

class ButtonSelection {
  public:
    enum class KeyKind { Previous, Next, Enter, Letter, Quit };
    struct Key {
        KeyKind kind;
        char letter = 0;
    };

    // Call once per frame with the frame's snapshot, before its keys.
    void Follow(const UiSnapshot& snapshot);
    // Handles `keys` in order; stops after a press (the keys after it were
    // typed for what the press leads to). True when a button was pressed or
    // quit was asked.
    bool HandleKeys(const UiSnapshot& snapshot, const std::vector<Key>& keys);
    // Presses button `index` of `dialog` (null: a button of the screen),
    // records the answer of a dialog and puts the selection back on the first
    // button. Returns whether the button accepted the press.
    bool Press(const UiButtonView& button, const UiDialogView* dialog, size_t index);
    // Presses `button` as a pointer does: through Press() when it is one of
    // ActiveButtons() (a dialog's answer is recorded), else by Click().
    bool PressWithPointer(const UiSnapshot& snapshot, Button& button);

    // The index of the selected button among ActiveButtons().
    size_t selected() const { return _selected; }
    // The selected button of `snapshot`, or null when there is none.
    Button* SelectedButton(const UiSnapshot& snapshot) const;
    // The buttons keys act on; `dialog` is set to their dialog (null: the
    // screen's buttons).
    static std::vector<UiButtonView> ActiveButtons(const UiSnapshot& snapshot, const UiDialogView*& dialog);

    const std::vector<AnsweredDialog>& answered() const { return _answered; }
    // True once a key asked the app to quit.
    bool userQuit() const { return _userQuit; }

  private:
    void RequestQuit();

    int64_t _dialogSequence = 0;
    size_t _selected = 0;
    std::vector<AnsweredDialog> _answered;
    bool _userQuit = false;
};

}  // namespace rovane::engine
