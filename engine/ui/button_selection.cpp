/*
 * Turns key and pointer input into Click() calls on the buttons that currently take it. Follow()
 * resets the selection when a different dialog is on top, and HandleKeys() then works through the
 * keys against one list from ActiveButtons(). Keys and pointer meet in Press(), which also records
 * dialog answers. The selection is a plain index carried from one snapshot to the next, so
 * HandleKeys() and SelectedButton() clamp it to the list at hand.
 */
#include "engine/ui/button_selection.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"

namespace rovane::engine {

void ButtonSelection::RequestQuit() {
    _userQuit = true;
    if (Engine* engine = Engine::Current()) engine->application().Quit();
}

std::vector<UiButtonView> ButtonSelection::ActiveButtons(const UiSnapshot& snapshot,
                                                         const UiDialogView*& dialog) {
    dialog = snapshot.dialogs.empty() ? nullptr : &snapshot.dialogs.back();
    if (dialog != nullptr) return dialog->buttons;
    std::vector<UiButtonView> buttons;
    for (const UiElement* element : snapshot.TopDown()) {
        if (element->kind == UiElement::Kind::Button) buttons.push_back(element->button);
    }
    return buttons;
}

void ButtonSelection::Follow(const UiSnapshot& snapshot) {
    // A change of the top dialog counts even when nothing new was shown: if dialog 6 closes and
    // uncovers dialog 5, the selection also returns to 0.
    if (!snapshot.dialogs.empty() && snapshot.dialogs.back().sequence != _dialogSequence) {
        _dialogSequence = snapshot.dialogs.back().sequence;
        _selected = 0;
    }
}

bool ButtonSelection::HandleKeys(const UiSnapshot& snapshot, const std::vector<Key>& keys) {
    const UiDialogView* dialog = nullptr;
    std::vector<UiButtonView> buttons = ActiveButtons(snapshot, dialog);
    for (const Key& key : keys) {
        if (key.kind == KeyKind::Quit) {
            // A dialog swallows Quit, but the keys after it are still handled.
            if (dialog != nullptr) continue;
            RequestQuit();
            return true;
        }
        if (key.kind == KeyKind::Letter) {
            if (auto match = MatchButton(std::string(1, key.letter), buttons)) {
                Press(buttons[*match], dialog, *match);
                return true;
            }
            if ((key.letter == 'q' || key.letter == 'Q') && dialog == nullptr) {
                RequestQuit();
                return true;
            }
            continue;
        }
        if (buttons.empty()) continue;
        // The list may have shrunk since the index was set: 4 with three buttons left becomes 2.
        _selected = std::min(_selected, buttons.size() - 1);
        if (key.kind == KeyKind::Next) _selected = (_selected + 1) % buttons.size();
        // The size is added before subtracting because the index is unsigned: 0 of 3 gives (0 + 3
        // - 1) % 3 = 2.
        if (key.kind == KeyKind::Previous) _selected = (_selected + buttons.size() - 1) % buttons.size();
        if (key.kind == KeyKind::Enter) {
            Press(buttons[_selected], dialog, _selected);
            return true;
        }
    }
    return false;
}

bool ButtonSelection::Press(const UiButtonView& button, const UiDialogView* dialog, size_t index) {
    // Both the answer and the reset selection are in place before Click() raises the button's
    // event.
    if (dialog != nullptr) _answered.push_back({dialog->title, dialog->content, button.caption, index == 0});
    _selected = 0;
    return button.button->Click();
}

bool ButtonSelection::PressWithPointer(const UiSnapshot& snapshot, Button& button) {
    const UiDialogView* dialog = nullptr;
    std::vector<UiButtonView> buttons = ActiveButtons(snapshot, dialog);
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].button == &button) return Press(buttons[i], dialog, i);
    }
    return button.Click();
}

Button* ButtonSelection::SelectedButton(const UiSnapshot& snapshot) const {
    const UiDialogView* dialog = nullptr;
    std::vector<UiButtonView> buttons = ActiveButtons(snapshot, dialog);
    if (buttons.empty()) return nullptr;
    return buttons[std::min(_selected, buttons.size() - 1)].button;
}

}  // namespace rovane::engine
