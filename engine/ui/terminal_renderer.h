// The renderer for a terminal: a full-screen view of the UI model drawn with
// ANSI escapes. The top row is the title; below it the visible labels,
// progress bars and buttons outside dialogs, from the top of the canvas
// down, each centred on its own row; the bottom row lists the keys. The
// dialog shown last is drawn as a box over the middle of the screen. Keys:
// Left/Right (or Up/Down, Tab) choose a button of the top dialog (or, with
// no dialog, of the screen), Enter presses it, and a letter presses the
// button whose caption starts with it; "q" asks the app to quit when no
// button starts with it (userQuit() then tells). The keys also reach the
// game's input (terminal_keys.h); in the game's scene (Input::screenKeys
// false) they choose and press only a dialog's buttons, and Ctrl+X (which
// quits everywhere) is the way out. A terminal that reports the mouse
// clicks the buttons it shows (terminal_pointer.h). When the caller gives log
// lines, the latest of them fill up to a third of the screen above the
// bottom row, so that a game's output shows while it plays. A frame is
// written only when it differs from the previous one.
//
// The renderer does not own the terminal: the caller gives it the output,
// the input (the bytes typed since the last frame, never blocking) and the
// size, normally from a TerminalSession. Render() is the engine's renderer
// hook; main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ui/button_selection.h"
#include "engine/ui/terminal_keys.h"
#include "engine/ui/terminal_pointer.h"
#include "engine/ui/ui_snapshot.h"

namespace rovane::engine {

struct TerminalRendererOptions {
    std::function<void(std::string_view bytes)> write;
    std::function<std::string()> readInput;
    // Columns and rows.
    std::function<std::pair<int, int>()> size;
    std::string title = "Rovane";
    // The log lines to show, oldest first (null: none). Read every frame.
    std::function<std::vector<std::string>()> logLines;
};

class TerminalRenderer {
  public:
    explicit TerminalRenderer(TerminalRendererOptions options);
    TerminalRenderer(const TerminalRenderer&) = delete;
    TerminalRenderer& operator=(const TerminalRenderer&) = delete;

    void Render();

    const std::vector<AnsweredDialog>& answered() const { return _selection.answered(); }
    // True once "q" asked the app to quit.
    bool userQuit() const { return _selection.userQuit(); }

    // Terminal cells taken by UTF-8 text (East Asian wide and full-width
    // characters take two).
    static size_t DisplayWidth(std::string_view text);

  private:
    using Key = ButtonSelection::Key;
    using KeyKind = ButtonSelection::KeyKind;

    static std::vector<Key> DecodeKeys(std::string_view bytes);
    // The frame's bytes; `areas` gets where its buttons are drawn.
    std::string Compose(const UiSnapshot& snapshot, int columns, int rows,
                        std::vector<TerminalPointer::ButtonArea>& areas) const;

    TerminalRendererOptions _options;
    std::string _lastFrame;
    std::pair<int, int> _lastSize{0, 0};
    ButtonSelection _selection;
    TerminalKeys _keys;
    TerminalPointer _pointer;
    // Where the last frame drew its buttons, for the pointer's clicks.
    std::vector<TerminalPointer::ButtonArea> _areas;
};

}  // namespace rovane::engine
