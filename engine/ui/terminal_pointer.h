// The terminal view's pointer: the mouse reports of a terminal that sends
// them (the SGR form, which TerminalSession asks for), as the game's input
// and as clicks on the buttons drawn in cells. A press of the primary button
// on a button's cells and its release on the same button press it (while a
// dialog is shown only the dialog's buttons are drawn, so only they take
// clicks). For the input, cells are pixels: column 1 at x 0, the bottom row
// at y 0; while a dialog is shown presses are left to it. Owned by the
// terminal renderer; main thread only.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/button.h"

namespace rovane::engine {

class ButtonSelection;
class Input;
class UiSnapshot;

class TerminalPointer {
  public:
    // One mouse report; cells count from 1.
    struct Report {
        int button = 0;  // 0 primary, 1 secondary, 2 middle
        bool down = false;
        bool motion = false;  // a move (the button field names the one held, if any)
        int column = 0;
        int row = 0;
    };
    // Where a button is drawn: columns first..last of a row.
    struct ButtonArea {
        int row = 0;
        int first = 0;
        int last = 0;
        Ref<Button> button;
    };

    // The reports in `bytes` ("ESC [ < b ; column ; row M" or "... m"); wheel
    // turns and anything else are skipped.
    static std::vector<Report> Decode(std::string_view bytes);

    // Handles the reports typed since the last frame: queues them into
    // `input` (when given) and presses the button clicked on `areas` (the
    // last frame drawn, `rows` high). True when a button was pressed.
    bool Feed(std::string_view bytes, int rows, const std::vector<ButtonArea>& areas,
              const UiSnapshot& snapshot, ButtonSelection& selection, Input* input);

  private:
    Ref<Button> _pressed;
};

}  // namespace rovane::engine
