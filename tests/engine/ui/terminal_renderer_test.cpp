// The terminal renderer: what a frame shows (title, labels top-down, the bar,
// the start button, the top dialog), frames written only on change, and
// dialogs answered with the arrow keys and Enter or with a letter.
#include "engine/ui/terminal_renderer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/ui/dialog.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine {

namespace {

using engine::SceneObject;
using engine::TerminalRenderer;

// `y` is the offset from the parent, with larger values higher up. The tests set it because the
// renderer orders its rows by position.
SceneObject* Node(const std::string& name, SceneObject* parent, float y) {
    SceneObject* object = SceneObject::Create(name, parent);
    object->AddComponent<engine::RectTransform>()->anchoredPosition = {0, y};
    return object;
}

engine::Text* Label(SceneObject* object, const std::string& text) {
    auto* label = object->AddComponent<engine::Text>();
    label->text = text;
    return label;
}

// The visible text of the frames written so far: escapes dropped, each
// cursor move to a row start taken as a line break.
std::string Visible(const std::string& frames) {
    static const std::regex move("\x1b\\[[0-9]+;1H");
    static const std::regex other("\x1b\\[[0-9;?]*[A-Za-z]");
    // Cursor moves are replaced first because the second pattern matches them as well; in the
    // other order the row breaks would vanish and all rows run together.
    return std::regex_replace(std::regex_replace(frames, move, "\n"), other, "");
}

class TerminalRendererTest : public engine::test::EngineTest {
  protected:
    TerminalRendererTest() {
        engine::RegisterUiTypes();
        engine::TerminalRendererOptions options;
        // Counts the calls along with the bytes, so a test can tell a frame that was not written
        // from one written with the same content.
        options.write = [this](std::string_view bytes) {
            output += bytes;
            ++writes;
        };
        // Hands over the typed bytes once and then nothing, so each key reaches one frame and is
        // not repeated in the next.
        options.readInput = [this] {
            std::string typed = keys;
            keys.clear();
            return typed;
        };
        options.size = [] { return std::pair<int, int>{80, 24}; };
        options.title = "Rovane launcher";
        renderer = std::make_unique<TerminalRenderer>(std::move(options));
        engine->renderer = [this] { renderer->Render(); };
    }

    // The last frame's visible lines.
    std::vector<std::string> LastFrame() {
        // Reads from the mark that Render sets, so the result is empty when the last frame wrote
        // nothing. Lines are trimmed and blank ones left out, so an index counts the visible lines
        // and is not a screen row.
        std::string text = Visible(output.substr(lastFrameStart));
        std::vector<std::string> result;
        size_t start = 0;
        // The bound is inclusive so that text after the last break is handled too. `end` is then
        // the text's size and `start` moves one past it, which ends the loop.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            while (!line.empty() && line.front() == ' ') line.erase(0, 1);
            if (!line.empty()) result.push_back(line);
            start = end + 1;
        }
        return result;
    }
    void Render() {
        // Marks the end of the output before the frame adds to it. Frames run directly through
        // Frame() do not move the mark.
        lastFrameStart = output.size();
        Frame();
    }

    // A launcher-like screen: message above the bar, version at the bottom.
    void BuildScreen() {
        SceneObject* canvas = Node("Canvas", nullptr, 0);
        message = Label(Node("Message", canvas, 40), "Checking the version information...  ");
        bar = Node("Progress", canvas, 0)->AddComponent<engine::Slider>();
        Label(Node("Version", canvas, -200), "Version: v1.0.0 res-1");
        start = Node("Start", canvas, -100)->AddComponent<engine::Button>();
        // The caption's object has no RectTransform, so it has no position of its own and belongs
        // to the row of its button.
        Label(SceneObject::Create("Text", start->sceneObject()), "Start");
        start->onClick.AddListener([this] { presses.push_back("Start"); });
    }

    struct Box {
        SceneObject* root;
    };
    // Builds a box whose first button is `ok`, which is the one selected at the start. Pressing a
    // button records its caption and hides the whole box, so the next drawing should be without
    // it.
    Box ShowDialog(const std::string& title, const std::string& content, const std::string& ok,
                   const std::string& no) {
        SceneObject* root = Node("MessageBox", nullptr, 0);
        auto* dialog = root->AddComponent<engine::Dialog>();
        Label(Node("Title", root, 130), title);
        Label(Node("Text", Node("Content", root, 10), 0), content);
        SceneObject* buttons = Node("Buttons", root, -130);
        for (const std::string& caption : {ok, no}) {
            SceneObject* object = Node(caption, buttons, 0);
            auto* button = object->AddComponent<engine::Button>();
            Label(SceneObject::Create("Text", object), caption);
            button->onClick.AddListener([this, root, caption] {
                presses.push_back(caption);
                root->SetActive(false);
            });
        }
        // Marked as shown last, once the title, content and buttons are all in place.
        dialog->MarkShown();
        return {root};
    }

    std::string output;
    size_t lastFrameStart = 0;
    int writes = 0;
    std::string keys;
    std::vector<std::string> presses;
    // The three pointers lead into the scene and stay null until BuildScreen runs, so tests that
    // skip it must not use them.
    engine::Text* message = nullptr;
    engine::Slider* bar = nullptr;
    engine::Button* start = nullptr;
    std::unique_ptr<TerminalRenderer> renderer;
};

TEST_F(TerminalRendererTest, FrameShowsTitleMessagesBarVersionAndButtonTopDown) {
    BuildScreen();
    bar->SetValue(0.5f);
    Render();
    std::vector<std::string> lines = LastFrame();
    // Title, message, bar, button, version and the line of keys make six. The check stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(lines.size(), 6u) << Visible(output);
    EXPECT_EQ(lines[0], "Rovane launcher");
    EXPECT_EQ(lines[1], "Checking the version information...");
    EXPECT_NE(lines[2].find(" 50%"), std::string::npos);
    EXPECT_EQ(lines[3], "[ Start ]");
    // Last of the scene's elements although it was created before the button, which shows that the
    // rows are sorted by position.
    EXPECT_EQ(lines[4], "Version: v1.0.0 res-1");
    EXPECT_EQ(lines[5].rfind("Left/Right choose", 0), 0u);
    EXPECT_EQ(output.find("\x1b[2J"), std::string::npos)
        << "rows are cleared one by one, not the whole screen";
}

TEST_F(TerminalRendererTest, UnchangedFramesAreNotWrittenAgain) {
    BuildScreen();
    Render();
    Render();
    Render();
    // Three frames ran and one was written, so the renderer has to compare each frame with the
    // last one it wrote.
    EXPECT_EQ(writes, 1);
    message->text = "Update complete";
    Render();
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(LastFrame()[1], "Update complete");
}

TEST_F(TerminalRendererTest, DialogIsDrawnOverTheScreen) {
    BuildScreen();
    ShowDialog("NOTICE", "Check the network connection status", "RETRY", "EXIT");
    Render();
    const std::string text = Visible(output);
    EXPECT_NE(text.find("NOTICE"), std::string::npos);
    EXPECT_NE(text.find("Check the network connection status"), std::string::npos);
    EXPECT_NE(text.find("[ RETRY ]   [ EXIT ]"), std::string::npos);
    // The first button starts selected (drawn in inverse video).
    EXPECT_NE(output.find("\x1b[7m[ RETRY ]\x1b[0m"), std::string::npos);
}

TEST_F(TerminalRendererTest, KeysAnswerTheTopDialog) {
    struct Case {
        const char* keys;
        const char* pressed;
    };
    // A new dialog starts with RETRY selected. One step right reaches EXIT, two wrap round to
    // RETRY, and one step left wraps to EXIT. Tab moves like the right arrow, and both \r and \n
    // press the selected button. A caption's first letter presses its button without Enter, in
    // either case.
    const Case cases[] = {
        {"\r", "RETRY"},      {"\x1b[C\r", "EXIT"}, {"\x1b[C\x1b[C\r", "RETRY"},  // wraps around
        {"\x1b[D\n", "EXIT"}, {"\tx\r", "EXIT"},  // a letter that names no button is ignored
        {"e", "EXIT"},        {"R", "RETRY"},
    };
    for (const Case& c : cases) {
        presses.clear();
        auto box = ShowDialog("NOTICE", "Check the network connection status", "RETRY", "EXIT");
        // Draws the dialog once before the keys are typed, so the answer is given to a box already
        // on screen.
        Render();
        keys = c.keys;
        Render();
        EXPECT_EQ(presses, (std::vector<std::string>{c.pressed})) << c.keys;
        ASSERT_FALSE(renderer->answered().empty());
        EXPECT_EQ(renderer->answered().back().answer, c.pressed);
        // The answer and the redraw belong to the same frame: the press hides the box, and what
        // that frame writes must already be without it.
        EXPECT_EQ(Visible(output.substr(lastFrameStart)).find("NOTICE"), std::string::npos)
            << "the frame after the answer no longer shows the dialog";
        engine::Object::Destroy(box.root);
    }
}

TEST_F(TerminalRendererTest, WithoutADialogKeysPressTheScreensButtonsAndQQuits) {
    BuildScreen();
    Render();
    // The first letter of a caption works on the screen's buttons as well, and Enter presses the
    // selected one, so the two keys together give two presses.
    keys = "s";
    Render();
    EXPECT_EQ(presses, (std::vector<std::string>{"Start"}));
    keys = "\r";
    Render();
    EXPECT_EQ(presses.size(), 2u);
    EXPECT_FALSE(engine->application().isQuitRequested());
    EXPECT_FALSE(renderer->userQuit());
    keys = "q";
    Render();
    // The quit is visible in two places: the application is asked to quit, and the renderer
    // remembers that it was the user who asked. Both are checked to be false after the ordinary
    // keys above.
    EXPECT_TRUE(engine->application().isQuitRequested());
    EXPECT_TRUE(renderer->userQuit());
}

// A terminal sends no releases: a key is held while its repeats keep coming
// and released RELEASE_AFTER seconds after the last one.
TEST_F(TerminalRendererTest, KeysReachTheGamesInputAndAreReleasedWhenTheirRepeatsStop) {
    BuildScreen();
    // From here on letters no longer press buttons and q no longer quits; the keys go to the
    // game's input instead.
    engine->input().screenKeys = false;  // the game's scene
    const engine::Input& input = engine->input();
    keys = "s\x1b[D";
    Render();
    // The bytes are read during the first frame and the game sees the keys go down in the second,
    // so both frames are needed before the checks.
    Render();
    EXPECT_TRUE(presses.empty()) << "no caption shortcut in the game's scene";
    EXPECT_TRUE(input.GetKeyDown(engine::KeyCode::S));
    EXPECT_TRUE(input.GetKeyDown(engine::KeyCode::LeftArrow));
    // Repeats every 0.1 s keep the arrow held; S sends none.
    double elapsed = 0;
    // Each repeat renews the hold, so GetKey stays true across the loop. GetKeyDown stays false,
    // because a repeat of a held key is not a new press. S gets no repeats for about a second and
    // is released along the way.
    while (elapsed < 1.0) {
        keys = "\x1b[D";
        Frame(0.1);
        elapsed += 0.1;
        EXPECT_TRUE(input.GetKey(engine::KeyCode::LeftArrow)) << elapsed;
        EXPECT_FALSE(input.GetKeyDown(engine::KeyCode::LeftArrow)) << elapsed;
    }
    EXPECT_FALSE(input.GetKey(engine::KeyCode::S)) << "released after its last byte";
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1.0f);
    // Lets the release time pass with no more repeats; the frame after it is the one in which the
    // game sees the arrow up.
    Frame(engine::TerminalKeys::RELEASE_AFTER);
    Frame();
    EXPECT_FALSE(input.GetKey(engine::KeyCode::LeftArrow));
    EXPECT_FALSE(renderer->userQuit());
    EXPECT_NE(Visible(output).find("keys go to the game   Ctrl+X quit"), std::string::npos)
        << Visible(output);
    keys = "q";
    Render();
    EXPECT_FALSE(engine->application().isQuitRequested()) << "q is the game's key";
    // Byte 0x18 is what a terminal sends for Ctrl+X, which still quits while the letters belong to
    // the game.
    keys = "\x18";
    Render();
    EXPECT_TRUE(engine->application().isQuitRequested());
    EXPECT_TRUE(renderer->userQuit());
}

// The cell (column, row; from 1) where the last frame written drew `text`.
std::pair<int, int> CellOf(const std::string& frames, const std::string& text) {
    // Takes only moves that are followed by a line clear, the pair that opens a row, so a move
    // made for another purpose is not mistaken for one. The capture is the row's number.
    static const std::regex move("\x1b\\[([0-9]+);1H\x1b\\[2K");
    static const std::regex other("\x1b\\[[0-9;?]*[A-Za-z]");
    // A frame starts by hiding the cursor, so the last such sequence marks the last frame. At
    // least one frame must have been written: without it rfind returns npos and substr throws.
    const std::string frame = frames.substr(frames.rfind("\x1b[?25l"));
    std::vector<std::pair<int, size_t>> rows;  // each row's number and where its text starts
    for (auto line = std::sregex_iterator(frame.begin(), frame.end(), move); line != std::sregex_iterator();
         ++line) {
        rows.emplace_back(std::stoi((*line)[1]), static_cast<size_t>(line->position() + line->length()));
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        // Searching back from just before the next row's text finds the clear sequence in front of
        // it. The slice therefore still ends with the cursor move to that next row, which the
        // replacement below removes with the other escapes.
        const size_t end = i + 1 < rows.size() ? frame.rfind("\x1b[", rows[i + 1].second - 1) : frame.size();
        const std::string plain =
            std::regex_replace(frame.substr(rows[i].second, end - rows[i].second), other, "");
        const size_t at = plain.find(text);
        if (at != std::string::npos) {
            // The column comes from the display width of the text in front, not from its bytes, as
            // a wide character takes two cells and several bytes. One is added because cells count
            // from 1.
            return {static_cast<int>(TerminalRenderer::DisplayWidth(plain.substr(0, at))) + 1, rows[i].first};
        }
    }
    // Row 0 cannot be a real cell, so callers check for a row above 0 before they use the result.
    return {0, 0};
}

// Writes one mouse report in the SGR form: code, column and row, ended by M for a press or a move
// and by m for a release. Code 0 is the left button and 2 the right; 32 marks a move and 64 a turn
// of the wheel.
std::string MouseReport(int code, std::pair<int, int> cell, bool down) {
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(cell.first) + ";" +
           std::to_string(cell.second) + (down ? "M" : "m");
}

// A terminal that reports the mouse clicks the buttons it shows, and the
// game sees the pointer with cells as pixels, counted from the bottom row.
TEST_F(TerminalRendererTest, AMouseClickOnAButtonsCellsPressesIt) {
    BuildScreen();
    Render();
    const std::pair<int, int> cell = CellOf(output, "[ Start ]");
    ASSERT_GT(cell.second, 0) << Visible(output);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> presses;
    };
    // "[ Start ]" is 9 cells wide, so its last cell is 8 to the right of its first, and the cell
    // one to the left is just outside.
    const std::pair<int, int> right{cell.first + 8, cell.second};
    const std::pair<int, int> beside{cell.first - 1, cell.second};
    // Press and release arrive in one read, so they have to be handled one after the other with
    // their own cells. Both must fall on the button: the drag from the first cell to the one
    // beside it presses nothing.
    const Case cases[] = {
        {"on its first cell", MouseReport(0, cell, true) + MouseReport(0, cell, false), {"Start"}},
        {"released on its last cell", MouseReport(0, cell, true) + MouseReport(0, right, false), {"Start"}},
        {"beside it", MouseReport(0, beside, true) + MouseReport(0, beside, false), {}},
        {"dragged off", MouseReport(0, cell, true) + MouseReport(0, beside, false), {}},
        {"with the right button", MouseReport(2, cell, true) + MouseReport(2, cell, false), {}},
        {"a wheel turn", MouseReport(64, cell, true), {}},
    };
    for (const Case& c : cases) {
        presses.clear();
        keys = c.bytes;
        Render();
        EXPECT_EQ(presses, c.presses) << c.name;
    }

    // The game got those clicks too, each spread over two frames: let them pass.
    for (int i = 0; i < 12; ++i) Render();
    // Pressed and released over two frames; the game sees the same events.
    presses.clear();
    keys = MouseReport(0, {10, 24}, true);
    Render();
    keys = MouseReport(0, {10, 24}, false);
    Render();
    // The press read in the first of the two frames reaches the game in the second, even though
    // the release has been read by then.
    EXPECT_TRUE(engine->input().GetMouseButtonDown(0));
    // Cells count from 1 at the top left and pixels from 0 at the bottom left: column 10 gives x =
    // 9, and row 24 of 24 gives y = 0. Further down, column 11 in row 1 gives (10, 23).
    EXPECT_EQ(engine->input().mousePosition(), engine::Vector3(9, 0, 0));
    keys = MouseReport(32, {11, 1}, true);  // a move (no button)
    Render();
    EXPECT_TRUE(engine->input().GetMouseButtonUp(0));
    Render();
    EXPECT_EQ(engine->input().mousePosition(), engine::Vector3(10, 23, 0));
    EXPECT_TRUE(presses.empty());
    EXPECT_TRUE(engine->input().touchCount() == 0);
}

TEST_F(TerminalRendererTest, WhileADialogIsShownTheMouseClicksOnlyItsButtons) {
    BuildScreen();
    ShowDialog("Notice", "Retry?", "RETRY", "EXIT");
    Render();
    const std::pair<int, int> exit = CellOf(output, "[ EXIT ]");
    ASSERT_GT(exit.second, 0) << Visible(output);
    keys = MouseReport(0, exit, true) + MouseReport(0, exit, false);
    Render();
    // The renderer records the mouse's answer in answered() just as it does for the keys, and
    // Start, which is on the screen below, is not pressed.
    EXPECT_EQ(presses, (std::vector<std::string>{"EXIT"}));
    ASSERT_EQ(renderer->answered().size(), 1u);
    EXPECT_EQ(renderer->answered()[0].answer, "EXIT");
    EXPECT_FALSE(engine->input().GetMouseButtonDown(0)) << "the dialog's press";
}

TEST(TerminalPointer, MouseReportsDecode) {
    const std::vector<engine::TerminalPointer::Report> reports = engine::TerminalPointer::Decode(
        "a\x1b[<0;12;5M\x1b[<2;3;4m\x1b[<65;1;1M\x1b[<35;7;8M\x1b[<1;2;3M\x1b[<0;1");
    // The string holds six reports, one of them a wheel turn and one cut off, and begins with a
    // plain letter that is passed over; four remain.
    ASSERT_EQ(reports.size(), 4u);  // the wheel turn and the cut-off report are skipped
    EXPECT_TRUE(reports[0].down);
    EXPECT_EQ(reports[0].button, 0);
    EXPECT_EQ(reports[0].column, 12);
    EXPECT_EQ(reports[0].row, 5);
    EXPECT_FALSE(reports[1].down);
    // The terminal numbers the middle button 1 and the right one 2, while the input has the right
    // as 1 and the middle as 2, so decoding swaps them.
    EXPECT_EQ(reports[1].button, 1) << "the right button is the secondary";
    // Code 35 is 32 for a move plus 3 for no button held.
    EXPECT_TRUE(reports[2].motion);
    EXPECT_EQ(reports[2].column, 7);
    EXPECT_EQ(reports[3].button, 2) << "the middle button";
}

TEST(TerminalKeys, BytesDecodeToKeys) {
    using engine::KeyCode;
    struct Case {
        const char* bytes;
        std::vector<KeyCode> keys;
    };
    // An escape byte is the Escape key only when no known sequence follows it, so "\x1bx" gives
    // Escape and then X. Modifiers are dropped: "\x1b[1;5C" is a plain right arrow. A sequence
    // without a key here, such as "\x1b[3~", is swallowed whole, so its digit does not turn up as
    // a typed 3, and "!" has no key either.
    const Case cases[] = {
        {"aZ5 ", {KeyCode::A, KeyCode::Z, KeyCode::Alpha5, KeyCode::Space}},
        {"\r\n\t\x7f", {KeyCode::Return, KeyCode::Return, KeyCode::Tab, KeyCode::Backspace}},
        {"\x1b[A\x1b[B\x1bOC\x1b[D",
         {KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::RightArrow, KeyCode::LeftArrow}},
        {"\x1b", {KeyCode::Escape}},
        {"\x1bx", {KeyCode::Escape, KeyCode::X}},
        {"\x1bOP\x1b[15~\x1b[24~", {KeyCode::F1, KeyCode::F5, KeyCode::F12}},
        {"\x1b[1;5C", {KeyCode::RightArrow}},
        {"\x1b[3~!", {}},
        {"\x1b[<0;12;5M\x1b[<0;12;5ma", {KeyCode::A}},  // mouse reports are the pointer's
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::TerminalKeys::Decode(c.bytes), c.keys) << c.bytes;
    }
}

TEST_F(TerminalRendererTest, TheLatestLogLinesShowAboveTheBottomRow) {
    std::vector<std::string> log;
    engine::TerminalRendererOptions options;
    options.write = [this](std::string_view bytes) { output += bytes; };
    // Twelve rows rather than the fixture's 24 keep the log's share small enough for six lines to
    // overflow it.
    options.size = [] { return std::pair<int, int>{80, 12}; };
    options.title = "Rovane launcher";
    options.logLines = [&log] { return log; };
    renderer = std::make_unique<TerminalRenderer>(std::move(options));
    BuildScreen();
    Render();
    EXPECT_EQ(LastFrame().size(), 6u) << "no log lines yet";

    for (int i = 1; i <= 6; ++i) log.push_back("[Rovane] game line " + std::to_string(i));
    Render();
    std::vector<std::string> lines = LastFrame();
    // A third of the 12 rows: the last four lines, oldest first, just above the keys.
    ASSERT_GE(lines.size(), 6u) << Visible(output);
    EXPECT_EQ(lines[lines.size() - 5], "[Rovane] game line 3");
    EXPECT_EQ(lines[lines.size() - 2], "[Rovane] game line 6");
    EXPECT_EQ(lines.back().rfind("Left/Right choose", 0), 0u);
    EXPECT_EQ(lines[0], "Rovane launcher");
    EXPECT_EQ(lines[1], "Checking the version information...") << "the screen's elements stay above the log";
}

// Uses a screen of 30 columns with a message and a dialog text that are both wider than that, each
// with a full-width character, so a limit counted in characters or bytes would give a wrong width.
TEST_F(TerminalRendererTest, LongAndWideTextsStayInsideTheScreen) {
    engine::TerminalRendererOptions options;
    std::string narrow;
    options.write = [&narrow](std::string_view bytes) { narrow += bytes; };
    options.size = [] { return std::pair<int, int>{30, 12}; };
    renderer = std::make_unique<TerminalRenderer>(std::move(options));
    SceneObject* canvas = Node("Canvas", nullptr, 0);
    Label(Node("Message", canvas, 0), "Copying files：3/10 and a good deal more text than fits on one row");
    ShowDialog("Notice", "Clear all the downloaded data, please Confirm！", "Clear", "Cancel");
    Render();
    const std::string text = Visible(narrow);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Measured in cells, since a row with a full-width character takes up more of the screen
        // than its number of characters suggests.
        EXPECT_LE(TerminalRenderer::DisplayWidth(text.substr(start, end - start)), 30u)
            << text.substr(start, end - start);
        start = end + 1;
    }
    // The dialog's text is 47 cells wide, so its last word can show only if the text is wrapped
    // onto another row and not cut off at the edge.
    EXPECT_NE(text.find("Confirm！"), std::string::npos);
}

TEST(TerminalRendererWidth, WideCharactersTakeTwoCells) {
    EXPECT_EQ(TerminalRenderer::DisplayWidth("abc"), 3u);
    // 13 cells for "Copying files", 2 for the full-width colon and 3 for "0/1" make 18.
    EXPECT_EQ(TerminalRenderer::DisplayWidth("Copying files：0/1"), 18u);
    EXPECT_EQ(TerminalRenderer::DisplayWidth("你好"), 4u);
    // The block characters of the bar are three bytes each in UTF-8 but one cell wide, so neither
    // the byte count nor a rule that all non-ASCII text is wide would do.
    EXPECT_EQ(TerminalRenderer::DisplayWidth("\u2588\u2591"), 2u);
    EXPECT_EQ(TerminalRenderer::DisplayWidth(""), 0u);
}

}  // namespace

}  // namespace rovane::engine
