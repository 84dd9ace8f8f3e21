// What a text renderer shows of the UI model in one frame: the visible
// labels, progress bars and buttons outside dialogs, each with its text and
// vertical position, and the dialogs shown (oldest first) with their title,
// content and buttons. Built fresh each frame by Take(); the raw pointers are
// valid for that frame only (renderers keep Ref handles across frames).
// Labels on a button or inside a dialog belong to that button or dialog and
// are not listed on their own. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/dialog.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace rovane::engine {

struct UiButtonView {
    Button* button = nullptr;
    // The text of the first label on the button's object or below it.
    std::string caption;
};

struct UiDialogView {
    Dialog* dialog = nullptr;
    int64_t sequence = 0;
    // The dialog's first label is its title; the others (not on buttons) its content.
    std::string title;
    std::string content;
    std::vector<UiButtonView> buttons;
};

struct UiElement {
    enum class Kind { Label, Progress, Button };
    Kind kind = Kind::Label;
    Text* label = nullptr;     // Label
    Slider* slider = nullptr;  // Progress
    UiButtonView button;       // Button
    std::string text;          // Label: its text; Button: its caption
    float value = 0;           // Progress: normalised 0..1
    // The vertical position of the element's rectangle within the canvas
    // (its anchored positions and its transforms' local y summed up the
    // hierarchy); larger is higher.
    float top = 0;
};

// A dialog a renderer answered, for the caller's report.
struct AnsweredDialog {
    std::string title;
    std::string content;
    std::string answer;   // the caption of the button pressed
    bool ok = false;      // the first button was pressed
    bool gaveUp = false;  // answered with the last button after too many automatic answers
};

class UiSnapshot {
  public:
    // The current engine's UI; empty when there is none.
    static UiSnapshot Take();

    // Drawing order (scene order, depth first).
    std::vector<UiElement> elements;
    std::vector<UiDialogView> dialogs;

    // The elements sorted from the top of the canvas down (stable).
    std::vector<const UiElement*> TopDown() const;
};

// The button an answer names: its number counted from 1, its caption
// (ignoring case), "ok" for the first button and "no" for the last, or a
// single letter that starts exactly one caption. Absent when nothing or more
// than one button matches.
std::optional<size_t> MatchButton(std::string_view answer, const std::vector<UiButtonView>& buttons);

}  // namespace rovane::engine
