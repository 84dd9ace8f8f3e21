/*
 * Draws a snapshot of the UI as one string of text and escapes, after acting on the bytes typed
 * since the last frame. Render gives the same bytes to three readers: TerminalKeys for the game's
 * input, DecodeKeys for choosing buttons, and TerminalPointer for the mouse. Input comes before
 * Compose because clicks are matched with _areas and _lastSize, which still describe the previous
 * frame; Compose then refills _areas while it draws. Layout counts in terminal cells, not bytes,
 * so escapes are added only after a text has been measured.
 */
#include "engine/ui/terminal_renderer.h"

#include <algorithm>
#include <cmath>

#include "base/format.h"
#include "base/utf8.h"
#include "engine/core/engine.h"

namespace rovane::engine {

namespace {

constexpr std::string_view INVERSE = "\x1b[7m";
constexpr std::string_view BOLD = "\x1b[1m";
constexpr std::string_view DIM = "\x1b[2m";
constexpr std::string_view RESET = "\x1b[0m";
constexpr std::string_view FOOTER = "Left/Right choose   Enter press   letter: that button   q quit";
// In the game's scene the keys are the game's.
constexpr std::string_view GAME_FOOTER = "keys go to the game   Ctrl+X quit";
// Ctrl+X: the quit key that no game needs (the terminal keeps Ctrl+C, Ctrl+S and Ctrl+Q for itself).
constexpr char QUIT_BYTE = '\x18';

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Control characters take no cell, 'a' takes one and U+4E2D takes two.
size_t CharWidth(char32_t c) {
    if (c < 0x20 || c == 0x7F) return 0;
    return IsWide(c) ? 2 : 1;
}

// The longest prefix of `text` that fits in `width` cells.
std::string Fit(std::string_view text, size_t width) {
    size_t used = 0;
    size_t i = 0;
    while (i < text.size()) {
        auto [c, length] = base::NextCodePoint(text, i);
        const size_t cells = CharWidth(c);
        // A two-cell character is never split, so the result may be a cell short: two wide
        // characters in a width of 3 give just the first.
        if (used + cells > width) break;
        used += cells;
        i += length;
    }
    return std::string(text.substr(0, i));
}

// `text` broken into lines of at most `width` cells, at blanks when it can.
std::vector<std::string> Wrap(std::string_view text, size_t width) {
    std::vector<std::string> lines;
    if (width == 0) return lines;
    std::string rest(text);
    while (!rest.empty()) {
        std::string line = Fit(rest, width);
        if (line.size() < rest.size()) {
            // Text remains, so the line goes back to its last blank: "hello world" at width 8 fits
            // "hello wo" and is cut to "hello". A blank at 0 is ignored, as it would leave an
            // empty line.
            const size_t blank = line.rfind(' ');
            if (blank != std::string::npos && blank > 0) line.resize(blank);
        }
        // Not even one character fits (a wide one at width 1). Taking it anyway makes `rest`
        // shorter each time round, without which the loop would not end.
        if (line.empty()) line = rest.substr(0, base::NextCodePoint(rest, 0).second);
        rest.erase(0, line.size());
        while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
        lines.push_back(std::move(line));
    }
    return lines;
}

// `text` must hold no escapes: DisplayWidth would count the "[7m" of INVERSE as three cells. Text
// wider than the screen gets no pad, where the unsigned subtraction would wrap round.
std::string Centred(std::string_view text, int columns) {
    const size_t width = TerminalRenderer::DisplayWidth(text);
    const size_t pad = static_cast<size_t>(columns) > width ? (static_cast<size_t>(columns) - width) / 2 : 0;
    return std::string(pad, ' ') + std::string(text);
}

std::string Bar(float value, int columns) {
    // Leaves room beside the bar for the percentage: 80 columns give the full 60 cells, 20 columns
    // give 10.
    const int width = std::clamp(columns - 10, 10, 60);
    // The small addition keeps a product that rounding left just under a whole number from losing
    // a cell; 0.5 of 60 fills 30. The percentage below does the same.
    const int filled = static_cast<int>(std::floor(value * static_cast<float>(width) + 1e-4f));
    std::string bar;
    for (int i = 0; i < width; ++i) bar += i < filled ? "\u2588" : "\u2591";
    return base::Format("{0} {1,3}%", bar, static_cast<int>(std::floor(value * 100.0f + 1e-4f)));
}

// The brackets and blanks add four cells to the caption. The escapes add none on screen, so
// callers take the width from the caption and not from this result.
std::string ButtonText(const std::string& caption, bool selected) {
    std::string text = "[ " + caption + " ]";
    return selected ? std::string(INVERSE) + text + std::string(RESET) : text;
}

}  // namespace

TerminalRenderer::TerminalRenderer(TerminalRendererOptions options) : _options(std::move(options)) {}

size_t TerminalRenderer::DisplayWidth(std::string_view text) {
    size_t width = 0;
    for (size_t i = 0; i < text.size();) {
        auto [c, length] = base::NextCodePoint(text, i);
        width += CharWidth(c);
        i += length;
    }
    return width;
}

// Reads only what chooses and presses buttons; TerminalKeys decodes the same bytes separately for
// the game. 'q' comes out as an ordinary Letter, and only Ctrl+X gives Quit here.
std::vector<ButtonSelection::Key> TerminalRenderer::DecodeKeys(std::string_view bytes) {
    std::vector<Key> keys;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1b') {
            // A mouse report (ESC [ < ... M or m) is the pointer's.
            if (i + 2 < bytes.size() && bytes[i + 1] == '[' && bytes[i + 2] == '<') {
                const size_t end = bytes.find_first_of("Mm", i + 3);
                // A mouse report cut off by the end of the bytes is dropped, so that its digits
                // are not taken for letters.
                if (end == std::string_view::npos) break;
                i = end;
                continue;
            }
            // CSI or SS3 arrows: ESC [ X or ESC O X; anything else after ESC is dropped.
            if (i + 2 < bytes.size() && (bytes[i + 1] == '[' || bytes[i + 1] == 'O')) {
                const char final = bytes[i + 2];
                if (final == 'C' || final == 'B') keys.push_back({KeyKind::Next});
                if (final == 'D' || final == 'A') keys.push_back({KeyKind::Previous});
                i += 2;
            }
            continue;
        }
        if (c == QUIT_BYTE) {
            keys.push_back({KeyKind::Quit});
        } else if (c == '\r' || c == '\n') {
            keys.push_back({KeyKind::Enter});
        } else if (c == '\t') {
            keys.push_back({KeyKind::Next});
        } else if (static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F) {
            // Printable ASCII other than the space, digits and signs included; the bytes of longer
            // UTF-8 characters are ignored.
            keys.push_back({KeyKind::Letter, c});
        }
    }
    return keys;
}

void TerminalRenderer::Render() {
    UiSnapshot snapshot = UiSnapshot::Take();
    _selection.Follow(snapshot);
    if (_options.readInput) {
        const std::string bytes = _options.readInput();
        Engine* engine = Engine::Current();
        if (engine != nullptr) {
            // Called even when `bytes` is empty, since releases fall due by time. It uses the
            // dialogs as they were before the keys act, so an Enter that closes a dialog is not
            // also a new press for the game.
            _keys.Feed(bytes, engine->realtimeSinceStartup(), !snapshot.dialogs.empty(), engine->input());
        }
        // In the game's scene the keys are the game's; dialogs keep theirs.
        const bool screenKeys = !snapshot.dialogs.empty() || engine == nullptr || engine->input().screenKeys;
        std::vector<Key> keys = DecodeKeys(bytes);
        if (!screenKeys) std::erase_if(keys, [](const Key& key) { return key.kind != KeyKind::Quit; });
        if (!keys.empty() && _selection.HandleKeys(snapshot, keys)) {
            // The presses may have closed a dialog or changed texts.
            snapshot = UiSnapshot::Take();
            _selection.Follow(snapshot);
        }
        // The height is that of the last frame, the one the user clicked on; before the first
        // frame _areas is empty and no button can be hit.
        if (_pointer.Feed(bytes, _lastSize.second, _areas, snapshot, _selection,
                          engine != nullptr ? &engine->input() : nullptr)) {
            snapshot = UiSnapshot::Take();
        }
    }
    std::pair<int, int> size = _options.size ? _options.size() : std::pair<int, int>{80, 24};
    // Compose subtracts margins from these as unsigned numbers, such as width - 6 and rows - 2,
    // which must not fall below zero.
    size.first = std::max(size.first, 20);
    size.second = std::max(size.second, 5);
    std::string frame = Compose(snapshot, size.first, size.second, _areas);
    if (frame == _lastFrame && size == _lastSize) return;
    _lastFrame = frame;
    _lastSize = size;
    if (_options.write) _options.write(frame);
}

std::string TerminalRenderer::Compose(const UiSnapshot& snapshot, int columns, int rows,
                                      std::vector<TerminalPointer::ButtonArea>& areas) const {
    areas.clear();
    std::vector<std::string> lines(static_cast<size_t>(rows));
    const size_t width = static_cast<size_t>(columns);
    std::string title = Fit(_options.title, width);
    const size_t titleWidth = DisplayWidth(title);
    const size_t left = (width - titleWidth) / 2;
    lines[0] = std::string(INVERSE) + std::string(left, ' ') + title +
               std::string(width - titleWidth - left, ' ') + std::string(RESET);
    const Engine* engine = Engine::Current();
    // The same rule as screenKeys in Render; the two must agree, or the footer would name keys
    // that do nothing.
    const bool gameKeys = snapshot.dialogs.empty() && engine != nullptr && !engine->input().screenKeys;
    lines[static_cast<size_t>(rows) - 1] =
        std::string(DIM) + Fit(gameKeys ? GAME_FOOTER : FOOTER, width) + std::string(RESET);

    // The latest log lines, above the bottom row; the screen's elements end above them.
    size_t end = static_cast<size_t>(rows) - 1;
    if (_options.logLines) {
        const std::vector<std::string> log = _options.logLines();
        // With 24 rows at most 8 lines show, in lines[15] to lines[22], and `end` drops from 23 to
        // 15.
        const size_t shown = std::min(log.size(), static_cast<size_t>(rows) / 3);
        for (size_t i = 0; i < shown; ++i) {
            std::string line = log[log.size() - shown + i];
            // A tab counts as no cell in Fit but moves the cursor on screen, so it becomes a blank
            // before measuring.
            std::replace(line.begin(), line.end(), '\t', ' ');
            lines[end - shown + i] = Fit(line, width);
        }
        end -= shown;
    }

    const bool dialogShown = !snapshot.dialogs.empty();
    // Index 1 stays blank under the title, and the ++row at the end of the loop leaves a blank row
    // after each element.
    size_t row = 2;
    size_t buttonIndex = 0;
    for (const UiElement* element : snapshot.TopDown()) {
        if (row + 1 >= end) break;
        switch (element->kind) {
            case UiElement::Kind::Label:
                // Goes on to the next element past the ++row, so an empty label leaves no gap.
                if (element->text.empty()) continue;
                for (const std::string& part : Wrap(element->text, width - 2)) {
                    if (row + 1 >= end) break;
                    lines[row++] = Centred(part, columns);
                }
                break;
            case UiElement::Kind::Progress:
                lines[row++] = Centred(Bar(element->value, columns), columns);
                break;
            case UiElement::Kind::Button: {
                // Buttons are numbered as they are drawn, to match selected(). Under a dialog that
                // index means one of the dialog's buttons, so none is marked here.
                const bool selected = !dialogShown && buttonIndex++ == _selection.selected();
                const std::string text = "[ " + Fit(element->text, width - 6) + " ]";
                const std::string centred = Centred(text, columns);
                if (!dialogShown) {
                    // The pad is one-byte blanks, so the difference in bytes is its width in
                    // cells. "[ OK ]" on 80 columns has a pad of 37 and covers columns 38 to 43,
                    // counted from 1.
                    const int first = static_cast<int>(centred.size() - text.size()) + 1;
                    areas.push_back({static_cast<int>(row) + 1, first,
                                     first + static_cast<int>(DisplayWidth(text)) - 1,
                                     element->button.button});
                }
                lines[row++] = selected ? centred.substr(0, centred.size() - text.size()) +
                                              std::string(INVERSE) + text + std::string(RESET)
                                        : centred;
                break;
            }
        }
        ++row;
    }

    if (dialogShown) {
        const UiDialogView& dialog = snapshot.dialogs.back();
        const size_t boxWidth = std::min(width - 2, size_t{60});
        // The frame and one blank on each side take four cells: 80 columns give a box of 60 and 56
        // inside.
        const size_t inner = boxWidth - 4;
        std::vector<std::string> body;
        body.push_back(std::string(BOLD) + Fit(dialog.title, inner) + std::string(RESET));
        body.emplace_back();
        for (std::string& part : Wrap(dialog.content, inner)) body.push_back(std::move(part));
        body.emplace_back();
        std::string buttonRow;
        size_t buttonRowWidth = 0;
        std::vector<std::pair<size_t, size_t>> buttonSpans;  // each button's cells in the row
        for (size_t i = 0; i < dialog.buttons.size(); ++i) {
            if (i > 0) {
                buttonRow += "   ";
                buttonRowWidth += 3;
            }
            const std::string caption = Fit(dialog.buttons[i].caption, inner / 2);
            buttonRow += ButtonText(caption, i == _selection.selected());
            buttonSpans.emplace_back(buttonRowWidth, DisplayWidth(caption) + 4);
            buttonRowWidth += DisplayWidth(caption) + 4;
        }
        const size_t boxLeft = (width - boxWidth) / 2;
        // Takes the width separately because `content` may hold escapes. Content wider than
        // `inner` gets no padding, which keeps the subtractions from wrapping round.
        auto boxLine = [&](const std::string& content, size_t contentWidth, bool centre) {
            const size_t pad = centre && inner > contentWidth ? (inner - contentWidth) / 2 : 0;
            const size_t after = inner > contentWidth + pad ? inner - contentWidth - pad : 0;
            return std::string(boxLeft, ' ') + "\u2502 " + std::string(pad, ' ') + content +
                   std::string(after, ' ') + " \u2502";
        };
        std::string horizontal;
        for (size_t i = 0; i + 2 < boxWidth; ++i) horizontal += "\u2500";
        std::vector<std::string> box;
        box.push_back(std::string(boxLeft, ' ') + "\u250c" + horizontal + "\u2510");
        for (size_t i = 0; i < body.size(); ++i) {
            const bool isTitle = i == 0;
            // body[0] carries BOLD and RESET, so the title is measured from its plain text.
            const std::string plain = isTitle ? Fit(dialog.title, inner) : body[i];
            box.push_back(boxLine(body[i], DisplayWidth(plain), isTitle));
        }
        box.push_back(boxLine(buttonRow, buttonRowWidth, true));
        box.push_back(std::string(boxLeft, ' ') + "\u2514" + horizontal + "\u2518");
        const size_t available = static_cast<size_t>(rows) - 2;
        // Centred between the title and the footer: with 24 rows, a box of 7 lines starts at 1 +
        // (22 - 7) / 2 = 8. A box that is too tall starts at 1 and is cut off above the footer.
        const size_t top = box.size() < available ? 1 + (available - box.size()) / 2 : 1;
        // A box line replaces the whole screen row, including what was drawn on either side of the
        // box.
        for (size_t i = 0; i < box.size() && top + i + 1 < static_cast<size_t>(rows); ++i)
            lines[top + i] = box[i];
        // The button row: after the left edge, the frame and the centring pad.
        const size_t buttonLine = top + body.size() + 1;
        // Must equal the pad boxLine gives the button row, or clicks would land beside the
        // buttons.
        const size_t pad = inner > buttonRowWidth ? (inner - buttonRowWidth) / 2 : 0;
        // The same limit as the drawing loop above: a button row that was cut off takes no clicks.
        if (buttonLine + 1 < static_cast<size_t>(rows)) {
            for (size_t i = 0; i < buttonSpans.size(); ++i) {
                // The 2 is the frame and its blank, the 1 makes columns count from 1. A lone "[ OK
                // ]" on 80 columns starts at 10 + 2 + 25 + 0 + 1 = 38.
                const int first = static_cast<int>(boxLeft + 2 + pad + buttonSpans[i].first) + 1;
                areas.push_back({static_cast<int>(buttonLine) + 1, first,
                                 first + static_cast<int>(buttonSpans[i].second) - 1,
                                 dialog.buttons[i].button});
            }
        }
    }

    // Hides the cursor, then places and clears every row by number. No line breaks are sent, as
    // one on the bottom row would scroll the screen, and clearing removes the rest of a longer
    // earlier line.
    std::string frame = "\x1b[?25l";
    for (size_t i = 0; i < lines.size(); ++i) {
        frame += base::Format("\x1b[{0};1H\x1b[2K", i + 1);
        frame += lines[i];
    }
    return frame;
}

}  // namespace rovane::engine
