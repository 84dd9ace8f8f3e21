// The window view on a virtual display: the window's size from the screen the
// UI was laid out for, clicks and keys reaching buttons and dialogs through
// their UI events, the pressed look, quitting from the window, frames painted
// only when something changed, the screenshot, and the one-line refusal
// without a display.
#include "engine/ui/window_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/files.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/dialog.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_model.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/picture_checks.h"
#include "tests/support/synthetic_input.h"
#include "tests/support/virtual_display.h"

namespace rovane::engine {

namespace {

using engine::SceneObject;
using engine::Vector2;
using rovane::test_support::PushClick;

// Sets up a virtual display and a launcher-like screen with two buttons, whose listeners write
// their captions into clicks. Tests call Open, which makes the window and hooks it into the
// engine's frame, push synthetic input to the window's id, and run Frame so that the renderer
// reads it. What happened is then seen in clicks, in the last frame's pixels or in the engine's
// input state.
class WindowRendererTest : public engine::test::EngineTest {
  protected:
    void SetUp() override {
        display = std::make_unique<rovane::test_support::VirtualDisplay>(1280, 800);
        // An 800 x 400 screen at half size: a 400 x 200 window, 2 units a pixel.
        SceneObject* screen = SceneObject::Create("Screen");
        screen->AddComponent<engine::CanvasScaler>()->referenceResolution = {800, 400};
        // Positions count from the middle of the parent. At half scale -200 units is 100 pixels
        // left of the window's centre at 200, and the button's 200 x 100 units become 100 x 50
        // pixels: columns 50 to 150, rows 75 to 125.
        start = AddButton(screen, "Start", {-200, 0});
        help = AddButton(screen, "Help", {200, 0});
    }
    void TearDown() override {
        // The window goes first, while the display it was opened on still exists.
        window.reset();
        display.reset();
    }

    // The caption is also the object's name, by which tests find it ("Screen/Start/Text"), and the
    // entry the listener writes to clicks. The listener holds the caption as a copy but the
    // fixture by pointer.
    engine::Button* AddButton(SceneObject* parent, const std::string& caption, Vector2 position) {
        SceneObject* object = SceneObject::Create(caption, parent);
        auto* rect = object->AddComponent<engine::RectTransform>();
        rect->anchoredPosition = position;
        rect->sizeDelta = {200, 100};
        auto* button = object->AddComponent<engine::Button>();
        SceneObject* label = SceneObject::Create("Text", object);
        label->AddComponent<engine::RectTransform>()->sizeDelta = {200, 100};
        label->AddComponent<engine::Text>()->text = caption;
        button->onClick.AddListener([this, caption] { clicks.push_back(caption); });
        return button;
    }
    // A shown dialog with two buttons, above the screen's buttons.
    engine::Dialog* ShowDialog() {
        SceneObject* box = SceneObject::Create("Dialog");
        box->AddComponent<engine::RectTransform>()->sizeDelta = {600, 300};
        auto* dialog = box->AddComponent<engine::Dialog>();
        auto* title = SceneObject::Create("Title", box)->AddComponent<engine::Text>();
        title->text = "Notice";
        // Upward is positive, so -50 puts the buttons 25 pixels below the window's middle, in rows
        // 100 to 150. They overlap the lower half of Start and Help, which the dialog test makes
        // use of.
        AddButton(box, "RETRY", {-200, -50});
        AddButton(box, "EXIT", {200, -50});
        // Marked once its title and buttons are in place; without the mark the dialog would not
        // count as shown.
        dialog->MarkShown();
        return dialog;
    }
    // A scale of 0 leaves the choice to the renderer, which then fits the window to the display.
    void Open(float scale = 0.5f) {
        engine::WindowRendererOptions options;
        options.scale = scale;
        window = std::make_unique<engine::WindowRenderer>(options);
        // The hook uses window on each frame, so no frame may run between TearDown's reset and the
        // engine's end.
        engine->renderer = [this] { window->Render(); };
        // Runs the first frame at once, so tests start with a painted window and paintedFrames()
        // at 1.
        Frame();
    }

    // Declared before the window, so that it is also destroyed after it when the members go.
    std::unique_ptr<rovane::test_support::VirtualDisplay> display;
    std::unique_ptr<engine::WindowRenderer> window;
    // Plain pointers to components in the scene; the fixture does not delete them.
    engine::Button* start = nullptr;
    engine::Button* help = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(WindowRendererTest, TheWindowIsSizedFromTheReferenceResolution) {
    Open(0.5f);
    EXPECT_EQ(window->size(), (std::pair<int, int>{400, 200}));
    const engine::RgbaImage frame = window->LastFrame();
    EXPECT_EQ(frame.width(), 400);
    EXPECT_EQ(frame.height(), 200);
    EXPECT_EQ(window->paintedFrames(), 1);
}

TEST_F(WindowRendererTest, WithoutAScaleTheWindowFitsOnTheDisplay) {
    // Changed before Open, because the window takes its size from it when it is made. The width
    // allows 1152 / 1920 = 0.6, the height 720 / 1080 = 0.667; the smaller scale wins, and 1080 x
    // 0.6 = 648.
    SceneObject::Find("Screen")->GetComponent<engine::CanvasScaler>()->referenceResolution = {1920, 1080};
    Open(0);
    // 90 % of a 1280 x 800 display: 1152 wide (scale 0.6) is the narrower limit.
    EXPECT_EQ(window->size(), (std::pair<int, int>{1152, 648}));
}

TEST_F(WindowRendererTest, AClickPressesTheButtonUnderThePointer) {
    Open();
    struct Case {
        const char* name;
        int downX, downY, upX, upY;
        rovane::test_support::MouseButton button;
        std::vector<std::string> clicks;
    };
    // Start covers pixels 50..150 x 75..125, Help 250..350.
    const Case cases[] = {
        {"on Start", 100, 100, 100, 100, rovane::test_support::MouseButton::Left, {"Start"}},
        {"on Help's corner", 250, 75, 250, 75, rovane::test_support::MouseButton::Left, {"Help"}},
        {"between the buttons", 200, 100, 200, 100, rovane::test_support::MouseButton::Left, {}},
        {"released on another button", 100, 100, 300, 100, rovane::test_support::MouseButton::Left, {}},
        {"with the right button", 100, 100, 100, 100, rovane::test_support::MouseButton::Right, {}},
    };
    for (const Case& c : cases) {
        clicks.clear();
        // Press and release are both queued before the frame runs, so one frame has to handle them
        // in order. A click counts only if both fall on the same button.
        rovane::test_support::PushMouseDown(window->windowId(), c.downX, c.downY, c.button);
        rovane::test_support::PushMouseUp(window->windowId(), c.upX, c.upY, c.button);
        Frame();
        EXPECT_EQ(clicks, c.clicks) << c.name;
    }
    // Pixel (300, 100) is the middle of Help, so only the cleared flag can be why nothing is
    // recorded.
    help->interactable = false;
    clicks.clear();
    PushClick(window->windowId(), 300, 100);
    Frame();
    EXPECT_TRUE(clicks.empty()) << "a button that takes no presses";
}

TEST_F(WindowRendererTest, AHeldButtonLooksPressedUntilReleased) {
    Open();
    const engine::RgbaImage before = window->LastFrame();
    rovane::test_support::PushMouseDown(window->windowId(), 100, 100);
    Frame();
    // Open passes no theme, so the window's colours are compared with those of a default one.
    const engine::UiTheme theme;
    const engine::Rgba pressed =
        engine::ToRgba(engine::UiPainter::FaceColor(theme, engine::ButtonLook::Pressed, false, {}));
    // Pixel (60, 80) is inside Start but near its corner, away from the caption's letters, so it
    // shows the face alone.
    EXPECT_TRUE(rovane::test_support::Close(window->LastFrame().At(60, 80), pressed))
        << window->LastFrame().At(60, 80);
    EXPECT_FALSE(rovane::test_support::Close(before.At(60, 80), pressed));
    EXPECT_TRUE(clicks.empty()) << "a press is a click only when released";
    rovane::test_support::PushMouseUp(window->windowId(), 100, 100);
    Frame();
    // One entry: the press itself recorded nothing, and the release on the same button made the
    // click.
    EXPECT_EQ(clicks, (std::vector<std::string>{"Start"}));
    EXPECT_FALSE(rovane::test_support::Close(window->LastFrame().At(60, 80), pressed));
}

TEST_F(WindowRendererTest, WhileADialogIsShownOnlyItsButtonsTakeClicksAndItsAnswerIsRecorded) {
    Open();
    ShowDialog();
    // Lets the dialog be laid out before it is clicked.
    Frame();
    // The dialog's buttons: RETRY at pixels 50..150 x 100..150, EXIT at 250..350.
    PushClick(window->windowId(), 100, 90);  // Start, below the dialog
    Frame();
    EXPECT_TRUE(clicks.empty());
    // Row 120 lies inside both Start and RETRY, and only the dialog's button may take the click.
    // Row 90 above was inside Start alone and went nowhere.
    PushClick(window->windowId(), 100, 120);
    Frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"RETRY"}));
    // Clicking a dialog's button also adds a record of the dialog's title and the caption that
    // answered it.
    ASSERT_EQ(window->answered().size(), 1u);
    EXPECT_EQ(window->answered()[0].title, "Notice");
    EXPECT_EQ(window->answered()[0].answer, "RETRY");
    EXPECT_TRUE(window->answered()[0].ok);
}

TEST_F(WindowRendererTest, KeysChooseAndPressTheDialogsButtons) {
    Open();
    struct Case {
        const char* name;
        // The key code and whether Shift is held with it.
        std::vector<std::pair<int32_t, bool>> keys;
        std::vector<std::string> clicks;
    };
    // The choice starts on the first button, RETRY. Tab moves on to EXIT, and Shift+Tab from the
    // first wraps round to the last, also EXIT. Right and Left cancel out, so Space presses RETRY.
    // The letter e presses EXIT by its caption's first letter, without Enter.
    const Case cases[] = {
        {"Enter presses the first", {{'\r', false}}, {"RETRY"}},
        {"Tab then Enter", {{'\t', false}, {'\r', false}}, {"EXIT"}},
        {"Right then Left then Space",
         {{rovane::test_support::ArrowKey('R'), false},
          {rovane::test_support::ArrowKey('L'), false},
          {' ', false}},
         {"RETRY"}},
        {"Shift+Tab wraps round", {{'\t', true}, {'\r', false}}, {"EXIT"}},
        {"a letter", {{'e', false}}, {"EXIT"}},
        {"Escape does not quit from a dialog", {{27, false}}, {}},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so that the choice starts from the first button again.
        engine::Dialog* dialog = ShowDialog();
        Frame();
        clicks.clear();
        for (const auto& [key, shift] : c.keys) rovane::test_support::PushKey(window->windowId(), key, shift);
        Frame();
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_FALSE(engine->application().isQuitRequested()) << c.name;
        // Removed before the next case, or the dialogs would pile up and an older one could take
        // part.
        engine::Object::DestroyImmediate(dialog->sceneObject());
    }
}

// The window's keys and pointer as the game's input: read at the end of one
// frame, they are the states of the next.
TEST_F(WindowRendererTest, KeysAndThePointerReachTheGamesInputFrameByFrame) {
    Open();
    // With screen keys on, h would press Help by its caption; off, the key goes to the game's
    // input only.
    engine->input().screenKeys = false;  // the game's scene
    const engine::Input& input = engine->input();
    const uint32_t id = window->windowId();
    rovane::test_support::PushKeyDown(id, 'h');
    // Two frames for each check: the renderer reads the queued events at the end of the first, and
    // the second has them as its state.
    Frame();
    Frame();
    EXPECT_TRUE(input.GetKeyDown(engine::KeyCode::H));
    EXPECT_TRUE(clicks.empty()) << "no caption shortcut in the game's scene";
    // The last argument marks an automatic repeat. It must not count as a new press, while the key
    // still counts as held.
    rovane::test_support::PushKeyDown(id, 'h', true);
    Frame();
    Frame();
    EXPECT_FALSE(input.GetKeyDown(engine::KeyCode::H)) << "a repeat";
    EXPECT_TRUE(input.GetKey(engine::KeyCode::H));
    rovane::test_support::PushKeyUp(id, 'h');
    // The arrow is not released by the test. It has to be still held at the end, where the lost
    // focus lets it go.
    rovane::test_support::PushKeyDown(id, rovane::test_support::ArrowKey('L'));
    Frame();
    Frame();
    EXPECT_TRUE(input.GetKeyUp(engine::KeyCode::H));
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1.0f);

    // 400 x 200 pixels: y counts from the bottom.
    rovane::test_support::PushMouseMove(id, 30, 20);
    Frame();
    Frame();
    // Window rows count from the top: row 20 of 200 becomes 200 - 20 = 180.
    EXPECT_EQ(input.mousePosition(), engine::Vector3(30, 180, 0));
    rovane::test_support::PushMouseDown(id, 100, 100);
    Frame();
    Frame();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    // The held left button is also reported as one touch.
    EXPECT_EQ(input.touchCount(), 1);
    rovane::test_support::PushMouseUp(id, 100, 100);
    Frame();
    Frame();
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_EQ(clicks, (std::vector<std::string>{"Start"})) << "a click on a button still presses it";

    // Keys held when the window loses the keyboard are let go (their releases go elsewhere).
    rovane::test_support::PushFocusLost(id);
    Frame();
    Frame();
    // No key-up event was sent for the arrow: the release comes from the lost focus alone.
    EXPECT_TRUE(input.GetKeyUp(engine::KeyCode::LeftArrow));
    EXPECT_FALSE(input.anyKey());
}

// On the launcher's screen the keys press its buttons; in the game's scene
// only a dialog's, and then the game does not see the presses.
TEST_F(WindowRendererTest, InTheGamesSceneKeysAreTheGamesAndDialogsKeepTheirs) {
    Open();
    rovane::test_support::PushKey(window->windowId(), 'h');
    Frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Help"})) << "the launcher's screen";
    engine->input().screenKeys = false;
    clicks.clear();
    // On the launcher's screen these keys would act on its buttons or quit. In the game's scene
    // none of them may do so, although no dialog is there to hold them back.
    rovane::test_support::PushKey(window->windowId(), 'h');
    rovane::test_support::PushKey(window->windowId(), '\r');
    rovane::test_support::PushKey(window->windowId(), 27);
    Frame();
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(engine->application().isQuitRequested()) << "Escape is the game's key";
    // The keys were read at the end of the frame before, so only this frame has them as its input.
    Frame();
    EXPECT_TRUE(engine->input().GetKeyDown(engine::KeyCode::Escape));

    ShowDialog();
    // Lets the dialog be laid out before its key arrives.
    Frame();
    rovane::test_support::PushKey(window->windowId(), 'e');
    Frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"EXIT"}));
    Frame();
    // Checked one frame later, when the key would have turned up if it had been passed on to the
    // game.
    EXPECT_FALSE(engine->input().GetKeyDown(engine::KeyCode::E)) << "the dialog's key";
}

TEST_F(WindowRendererTest, ClosingTheWindowEscapeOrQuitAskTheAppToQuit) {
    Open();
    for (int way = 0; way < 3; ++way) {
        // The request stays set once made, so without this the second and third way would pass on
        // the first one's result.
        engine->application().ClearQuitRequest();
        if (way == 0) rovane::test_support::PushWindowClose(window->windowId());
        if (way == 1) rovane::test_support::PushQuit();
        // The same key that a shown dialog holds back in the key test; with no dialog it quits.
        if (way == 2) rovane::test_support::PushKey(window->windowId(), 27);
        engine->RunFrame();
        EXPECT_TRUE(engine->application().isQuitRequested()) << way;
    }
    EXPECT_TRUE(clicks.empty());
}

// Asked by the watchdog while a script holds the main thread: the same ways
// to quit count, other input does not, and nothing is pressed.
TEST_F(WindowRendererTest, QuitRequestedTellsAQuitFromOtherInput) {
    Open();
    struct Case {
        const char* what;
        std::function<void()> push;
        bool quit;
    };
    // Copied into the closures below, which are run later from the table.
    const uint32_t id = window->windowId();
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a click", [id] { PushClick(id, 100, 100); }, false},
        {"a key", [id] { rovane::test_support::PushKey(id, 'a'); }, false},
        {"q", [id] { rovane::test_support::PushKey(id, 'q'); }, true},
        {"Escape", [id] { rovane::test_support::PushKey(id, 27); }, true},
        {"closing the window", [id] { rovane::test_support::PushWindowClose(id); }, true},
        {"quit", [] { rovane::test_support::PushQuit(); }, true},
    };
    for (const Case& c : cases) {
        c.push();
        // Asked directly, without running a frame: the answer must come from the window's pending
        // events, since a held main thread cannot run frames.
        EXPECT_EQ(window->QuitRequested(), c.quit) << c.what;
    }
    EXPECT_TRUE(clicks.empty());
    // Asking only reports: it neither pressed the button under the click nor set the application's
    // own quit request.
    EXPECT_FALSE(engine->application().isQuitRequested());
}

TEST_F(WindowRendererTest, AFrameIsPaintedOnlyWhenItShowsSomethingNew) {
    Open();
    // The two counters are followed together from here on: one layout and one paint so far, both
    // from the frame in Open.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(window->paintedFrames(), 1);
    EXPECT_EQ(window->laidOutFrames(), 1) << "nothing changed: the screen is not laid out again";
    // SetText marks the change itself, unlike a plain write to the field. The second frame that
    // follows shows that a change is counted once.
    SceneObject::Find("Screen/Start/Text")->GetComponent<engine::Text>()->SetText("Begin");
    Frame();
    Frame();
    EXPECT_EQ(window->paintedFrames(), 2);
    // Hiding Start is the third layout and the third paint.
    start->sceneObject()->SetActive(false);
    Frame();
    EXPECT_EQ(window->paintedFrames(), 3);
    // A change that shows nothing new is laid out but not painted.
    help->SetEnabled(false);
    help->SetEnabled(true);
    Frame();
    // Switching Help off and on again marked a change, so the screen was laid out a fourth time,
    // but the result matched the frame already shown.
    EXPECT_EQ(window->paintedFrames(), 3);
    EXPECT_EQ(window->laidOutFrames(), 4);
    // A field written directly counts once it is marked.
    SceneObject::Find("Screen/Help")->GetComponent<engine::RectTransform>()->anchoredPosition = {200, 50};
    Frame();
    // Help has moved in the model, but nothing marked it, so the old picture stays.
    EXPECT_EQ(window->paintedFrames(), 3);
    // The mark makes the next frame lay out again, and only then is the new position found: fifth
    // layout, fourth paint.
    engine::UiModel::MarkChanged();
    Frame();
    EXPECT_EQ(window->paintedFrames(), 4);
    EXPECT_EQ(window->laidOutFrames(), 5);
}

TEST_F(WindowRendererTest, TheScreenshotIsTheLastFrameAsAPngFile) {
    base::TemporaryFolder folder{"rovane-window-test"};
    engine::WindowRendererOptions options;
    options.scale = 0.5f;
    // Made without Open, which would already run a frame: first the state before any painting is
    // checked.
    window = std::make_unique<engine::WindowRenderer>(options);
    EXPECT_TRUE(window->LastFrame().empty());
    EXPECT_THROW(window->SaveScreenshot(folder.Path() + "/early.png"), std::runtime_error);
    // A refused screenshot must not leave an empty or partial file behind.
    EXPECT_FALSE(base::FileExists(folder.Path() + "/early.png"));

    engine->renderer = [this] { window->Render(); };
    Frame();
    window->SaveScreenshot(folder.Path() + "/shot.png");
    const engine::RgbaImage shot = engine::RgbaImage::ReadPng(folder.Path() + "/shot.png");
    EXPECT_EQ(shot.bytes(), window->LastFrame().bytes());
    // The Start button's face and caption.
    const engine::UiTheme theme;
    // Pixel (55, 80) is near the corner of Start, clear of its caption.
    EXPECT_TRUE(rovane::test_support::Close(shot.At(55, 80), engine::ToRgba(theme.button)));
    // Measured against the button's colour instead of the background, so what counts as ink within
    // the button is its caption.
    EXPECT_FALSE(rovane::test_support::Ink(shot, 50, 75, 150, 125, engine::ToRgba(theme.button)).empty());
}

TEST_F(WindowRendererTest, OneWindowRendererAtATime) {
    Open();
    // The first renderer, held by the fixture, is still alive here, and that alone makes the
    // second constructor throw.
    EXPECT_THROW(engine::WindowRenderer second, std::logic_error);
}

// Uses no fixture, because the fixture would start a virtual display before the test could take
// the display away.
TEST(WindowRendererWithoutDisplay, RefusesInOneLine) {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // The value is copied before the variable is removed, since the pointer from getenv need
        // not stay valid after that. An absent value keeps "not set" apart from "set but empty".
        saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        ::unsetenv(name);
    }
    // The checks inside are EXPECTs, which go on after a failure. An ASSERT would return at once
    // and leave the environment without its variables for later tests.
    try {
        engine::WindowRenderer window;
        ADD_FAILURE() << "a window renderer without a display";
    } catch (const engine::NoDisplayError& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("no display"), std::string::npos) << what;
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
    for (size_t i = 0; i < saved.size(); ++i) {
        // Only variables that had a value are put back; the others stay unset, as they were.
        if (saved[i]) ::setenv(names[i], saved[i]->c_str(), 1);
    }
    // The refusal leaves no renderer behind.
    rovane::test_support::VirtualDisplay display;
    // If the failed constructor had left itself registered as the current renderer, this one would
    // be refused as a second.
    EXPECT_NO_THROW(engine::WindowRenderer());
}

}  // namespace

}  // namespace rovane::engine
