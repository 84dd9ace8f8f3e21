/*
 * Reads mouse reports out of the typed bytes and uses them twice: as pointer input for the game
 * and as halves of a button click. Feed remembers in _pressed the button under a primary press,
 * across calls if need be, and presses it only when the release lands on the same one.
 */
#include "engine/ui/terminal_pointer.h"

#include "engine/input/input.h"
#include "engine/ui/button_selection.h"
#include "engine/ui/ui_snapshot.h"

namespace rovane::engine {

namespace {

// Bits of a report's button field.
constexpr int MOTION = 32;
constexpr int WHEEL = 64;

Button* ButtonAt(const std::vector<TerminalPointer::ButtonArea>& areas, int column, int row) {
    for (const TerminalPointer::ButtonArea& area : areas) {
        if (area.row == row && column >= area.first && column <= area.last) return area.button.Get();
    }
    return nullptr;
}

}  // namespace

std::vector<TerminalPointer::Report> TerminalPointer::Decode(std::string_view bytes) {
    std::vector<Report> reports;
    for (size_t at = bytes.find("\x1b[<"); at != std::string_view::npos; at = bytes.find("\x1b[<", at + 1)) {
        int fields[3] = {0, 0, 0};
        size_t field = 0;
        size_t i = at + 3;
        bool digits = false;
        for (; i < bytes.size() && field < 3; ++i) {
            const char c = bytes[i];
            if (c >= '0' && c <= '9') {
                fields[field] = fields[field] * 10 + (c - '0');
                digits = true;
            } else if (c == ';' && digits && field < 2) {
                ++field;
                digits = false;
            } else {
                break;
            }
        }
        // A report needs three numbers and a closing M or m: ESC [ < 0;12;5 M is a primary press
        // at column 12, row 5. A broken one is passed over and the search goes on after its ESC.
        if (field != 2 || !digits || i >= bytes.size() || (bytes[i] != 'M' && bytes[i] != 'm')) continue;
        const int code = fields[0];
        if ((code & WHEEL) != 0) continue;
        static constexpr int BUTTONS[] = {0, 2, 1, -1};  // the report's left, middle, right, none
        Report report;
        // The low two bits pick the button: 2 (right) becomes 1, and code 35, which is 32 + 3, is
        // a move with no button, -1.
        report.button = BUTTONS[code & 3];
        report.motion = (code & MOTION) != 0;
        report.down = bytes[i] == 'M';
        report.column = fields[1];
        report.row = fields[2];
        if (report.button < 0 && !report.motion) continue;
        reports.push_back(report);
    }
    return reports;
}

bool TerminalPointer::Feed(std::string_view bytes, int rows, const std::vector<ButtonArea>& areas,
                           const UiSnapshot& snapshot, ButtonSelection& selection, Input* input) {
    bool pressed = false;
    const bool dialogShown = !snapshot.dialogs.empty();
    for (const Report& report : Decode(bytes)) {
        // With 24 rows, row 24 becomes y 0 and row 1 becomes y 23.
        const Vector2 position{static_cast<float>(report.column - 1), static_cast<float>(rows - report.row)};
        if (input != nullptr) {
            // Under a dialog a press reaches the input only as a move, but a release still goes
            // through, so a button held when the dialog opened does not stay down.
            if (report.motion || (report.down && dialogShown)) {
                input->QueuePointerMove(position);
            } else {
                input->QueuePointerButton(report.button, report.down, position);
            }
        }
        // At most one click is handled per call: a press may change the screen, and `areas` and
        // `snapshot` would no longer match it.
        if (report.motion || report.button != 0 || pressed) continue;
        Button* under = ButtonAt(areas, report.column, report.row);
        if (report.down) {
            _pressed = under;
            continue;
        }
        Button* held = _pressed.Get();
        _pressed = nullptr;
        // A null `held` must be ruled out first, or a press and release both off the buttons would
        // compare equal.
        if (held == nullptr || held != under) continue;
        selection.PressWithPointer(snapshot, *held);
        pressed = true;
    }
    return pressed;
}

}  // namespace rovane::engine
