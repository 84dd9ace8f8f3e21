// The update screen and the launcher's dialogs in the window view, on a
// virtual display, in a real run against a loopback server: captured in the
// middle of a held download and after the update completed, and a dialog
// captured and answered by clicking its buttons. Each screenshot is checked
// by what it must show, at the places the launcher scene and the dialog
// template put things (1920 x 1080 units drawn at half size, 960 x 540).
//
// With ROVANE_SCREENSHOTS set to a folder, the screenshots are also left
// there for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/window_renderer.h"
#include "launcher/downloader.h"
#include "launcher/message_box.h"
#include "launcher/update_screen.h"
#include "launcher/updater.h"
#include "tests/launcher/launcher_e2e_fixture.h"
#include "tests/support/picture_checks.h"
#include "tests/support/synthetic_input.h"
#include "tests/support/virtual_display.h"

namespace rovane::launcher::test {
namespace {

using engine::Rgba;
using engine::ToRgba;
using rovane::test_support::Box;
using rovane::test_support::Close;
using rovane::test_support::Ink;

// Where the launcher scene and the dialog template put things, in window
// pixels at half size: [x0, x1) x [y0, y1).
struct Area {
    int x0, y0, x1, y1;
};
constexpr Area PROGRESS_BAR{80, 484, 880, 496};
constexpr Area PROGRESS_TEXT{80, 445, 880, 475};
constexpr Area VERSION{10, 10, 210, 30};
constexpr Area DIALOG{320, 180, 640, 360};
constexpr Area DIALOG_TITLE{320, 180, 640, 220};
constexpr Area DIALOG_CONTENT{330, 225, 630, 310};
constexpr Area OK_BUTTON{355, 319, 465, 351};
constexpr Area NO_BUTTON{495, 319, 605, 351};

Box InkIn(const engine::RgbaImage& frame, const Area& area, Rgba paper) {
    return Ink(frame, area.x0, area.y0, area.x1, area.y1, paper);
}

class UpdateScreenWindowTest : public LauncherE2ETest {
  protected:
    void SetUp() override { display = std::make_unique<rovane::test_support::VirtualDisplay>(1280, 800); }
    void TearDown() override {
        launcher.reset();
        window.reset();
        display.reset();
    }

    // A launcher whose update screen stays the controller's listener, drawn
    // in a window at half size.
    void LaunchWindowed(int maxDownloads = 1) {
        rovane::test_support::LauncherRunOptions options;
        options.baseURL = BaseUrl();
        options.shippedFolder = content.shippedFolder;
        options.dataFolder = device;
        options.maxDownloads = maxDownloads;
        launcher = std::make_unique<rovane::test_support::LauncherHarness>(options);
        engine::WindowRendererOptions view;
        view.scale = 0.5f;
        window = std::make_unique<engine::WindowRenderer>(view);
        launcher->Start();
        launcher->engine().renderer = [this] { window->Render(); };
        launcher->Frame();
        ASSERT_EQ(window->size(), (std::pair<int, int>{960, 540}));
    }

    launcher::UpdateScreen* Screen() const { return engine::FindObjectOfType<launcher::UpdateScreen>(); }
    Rgba ScreenBackground() const {
        return ToRgba(
            engine::SceneObject::Find("UpdateScreen/Background")->GetComponent<engine::Image>()->color);
    }
    // The window's screenshot file, read back; kept when asked to.
    engine::RgbaImage Screenshot(const std::string& name) {
        const std::string path = root / (name + ".png");
        window->SaveScreenshot(path);
        if (const char* keep = std::getenv("ROVANE_SCREENSHOTS"); keep != nullptr && *keep != '\0') {
            window->SaveScreenshot(std::string(keep) + "/" + name + ".png");
        }
        return engine::RgbaImage::ReadPng(path);
    }
    // The progress fill's width along the bar's middle row.
    int FillWidth(const engine::RgbaImage& frame) const {
        return rovane::test_support::RunLength(frame, PROGRESS_BAR.x0,
                                               (PROGRESS_BAR.y0 + PROGRESS_BAR.y1) / 2, ToRgba(theme.fill));
    }
    engine::Dialog* ShownDialog() const {
        auto dialogs = engine::UiModel::ShownDialogs();
        return dialogs.empty() ? nullptr : dialogs.back();
    }

    std::unique_ptr<rovane::test_support::VirtualDisplay> display;
    std::unique_ptr<rovane::test_support::LauncherHarness> launcher;
    std::unique_ptr<engine::WindowRenderer> window;
    const engine::UiTheme theme;
};

TEST_F(UpdateScreenWindowTest, MidDownloadTheFillMatchesTheProgressAndAfterwardsTheBarIsFull) {
    rovane::test_support::PublishOptions options;
    options.fillerFiles = 6;
    options.fillerSize = 64 * 1024;
    Publish(options);
    StartServer();
    server->Hold("DLC/Android/filler_0003.bin", 40 * 1024);
    LaunchWindowed();
    ASSERT_TRUE(launcher->RunUntil(
        [&] { return server->IsHeld() && ReceivedOf(*launcher, "filler_0003.bin") >= 40 * 1024; }));
    // The download manager reports its position once per sampling time
    // (half a second of game time).
    launcher->RunFrames(40);

    const float progress = Screen()->progressBar.Get()->normalizedValue();
    ASSERT_GT(progress, 0.05f);
    ASSERT_LT(progress, 0.95f);
    const engine::RgbaImage held = Screenshot("update-screen-downloading");
    const int filled = FillWidth(held);
    EXPECT_NEAR(filled, progress * 800, 3) << "progress " << progress;
    // The rest of the bar is its track, and it ends where the bar does.
    EXPECT_EQ(
        filled + rovane::test_support::RunLength(held, PROGRESS_BAR.x0 + filled, 490, ToRgba(theme.track)),
        800);
    EXPECT_TRUE(Close(held.At(PROGRESS_BAR.x0 - 1, 490), ScreenBackground()));
    EXPECT_TRUE(Close(held.At(PROGRESS_BAR.x1, 490), ScreenBackground()));
    // The download message in its rectangle, centred; nothing else on its rows.
    ASSERT_EQ(Screen()->progressText.Get()->text.rfind("downloading...", 0), 0u)
        << Screen()->progressText.Get()->text;
    const Box message = InkIn(held, PROGRESS_TEXT, ScreenBackground());
    EXPECT_GT(message.width(), 200) << message;
    EXPECT_NEAR(message.centreX(), 480, 12) << message;
    EXPECT_TRUE(
        Ink(held, 0, PROGRESS_TEXT.y0, PROGRESS_TEXT.x0, PROGRESS_TEXT.y1, ScreenBackground()).empty());
    // The version at the top left, from the left edge of its rectangle.
    const Box version = InkIn(held, VERSION, ScreenBackground());
    ASSERT_FALSE(version.empty());
    EXPECT_LE(version.left, VERSION.x0 + 4) << version;

    server->Release();
    ASSERT_TRUE(launcher->RunUntil([&] { return Screen()->version.Get()->text == "Version: v1.0.0res2"; }));
    // The update completes when the last file arrives (between frames); in the
    // next frame the controller has gone on to load the game scene: its
    // message, its progress (from 0 again) and the controller's own version
    // text, which has no blank and the new number.
    ASSERT_TRUE(launcher->RunUntil([&] { return Screen()->progressText.Get()->text != "Initializing"; }, 1));
    const engine::RgbaImage done = Screenshot("update-screen-complete");
    ASSERT_EQ(Screen()->progressText.Get()->text, "Loading the game scene");
    const float loading = Screen()->progressBar.Get()->normalizedValue();
    EXPECT_NEAR(FillWidth(done), loading * 800, 3) << "progress " << loading;
    const Box loadingText = InkIn(done, PROGRESS_TEXT, ScreenBackground());
    EXPECT_NEAR(loadingText.centreX(), 480, 8) << loadingText;
    EXPECT_LT(loadingText.width(), message.width()) << "a shorter message than the download's";
    const Box newVersion = InkIn(done, VERSION, ScreenBackground());
    EXPECT_LE(newVersion.left, VERSION.x0 + 4) << newVersion;
    EXPECT_LT(newVersion.width(), version.width())
        << "\"Version: v1.0.0res2\" is shorter than \"Version: v1.0.0 res-1\"";

    // The game scene replaces the launcher's: its screen and bar are gone.
    RunToGame(*launcher);
    launcher->RunFrames(2);
    const engine::RgbaImage game = Screenshot("game-scene");
    EXPECT_TRUE(Ink(game, 0, 0, 960, 540, ToRgba(theme.background), 2).empty());
}

TEST_F(UpdateScreenWindowTest, ADialogIsShownOverTheScreenAndAnsweredByClickingItsButtons) {
    Publish();  // and no server: the version request fails
    LaunchWindowed();
    ASSERT_TRUE(launcher->RunUntil([&] { return ShownDialog() != nullptr; }, 2000));
    launcher->Frame();
    const engine::RgbaImage frame = Screenshot("dialog");

    engine::SceneObject* box = ShownDialog()->sceneObject();
    const Rgba panel = ToRgba(box->GetComponent<engine::Image>()->color);
    const Rgba titleBar = ToRgba(box->FindChild("Title")->GetComponent<engine::Image>()->color);
    EXPECT_TRUE(Close(frame.At(DIALOG.x0 + 3, 300), panel)) << frame.At(DIALOG.x0 + 3, 300);
    EXPECT_TRUE(Close(frame.At(DIALOG.x1 - 4, 300), panel));
    EXPECT_TRUE(Close(frame.At(DIALOG.x0 + 3, DIALOG.y1 - 2), panel));
    EXPECT_TRUE(Close(frame.At(DIALOG.x0 + 3, DIALOG_TITLE.y0 + 2), titleBar));
    // Outside the box the screen is shaded.
    const Rgba shaded = rovane::test_support::Over(ScreenBackground(), ToRgba(theme.shade));
    EXPECT_TRUE(Close(frame.At(DIALOG.x0 - 3, 300), shaded)) << frame.At(DIALOG.x0 - 3, 300);
    EXPECT_TRUE(Close(frame.At(10, 530), shaded));
    // Title and content texts.
    EXPECT_GT(InkIn(frame, DIALOG_TITLE, titleBar).width(), 30);
    const Box content = InkIn(frame, DIALOG_CONTENT, panel);
    EXPECT_GT(content.width(), 200) << content;
    EXPECT_GT(content.height(), 20) << "the long notice wraps onto more lines";
    // The two buttons with their captions; the first has the focus outline.
    for (const Area& button : {OK_BUTTON, NO_BUTTON}) {
        EXPECT_TRUE(Close(frame.At(button.x0 + 6, button.y0 + 6), ToRgba(theme.button))) << button.x0;
        EXPECT_TRUE(Close(frame.At(button.x1 - 7, button.y1 - 7), ToRgba(theme.button))) << button.x0;
        const Box caption =
            InkIn(frame, {button.x0 + 4, button.y0 + 4, button.x1 - 4, button.y1 - 4}, ToRgba(theme.button));
        EXPECT_GT(caption.width(), 20) << button.x0;
        EXPECT_NEAR(caption.centreX(), (button.x0 + button.x1) / 2.0, 4) << button.x0;
    }
    EXPECT_TRUE(Close(frame.At(OK_BUTTON.x0, 335), ToRgba(theme.focus)));
    EXPECT_TRUE(Close(frame.At(NO_BUTTON.x0, 335), ToRgba(theme.button)));

    // A click beside the buttons answers nothing.
    rovane::test_support::PushClick(window->windowId(), 480, 335);
    launcher->Frame();
    EXPECT_NE(ShownDialog(), nullptr);
    EXPECT_TRUE(window->answered().empty());

    // A click on the first button: RETRY. The box closes, and the retry
    // fails again into the same dialog.
    rovane::test_support::PushClick(window->windowId(), 410, 335);
    launcher->Frame();
    ASSERT_EQ(window->answered().size(), 1u);
    EXPECT_EQ(window->answered()[0].answer, "RETRY");
    EXPECT_TRUE(window->answered()[0].ok);
    EXPECT_EQ(ShownDialog(), nullptr);
    const engine::RgbaImage closed = window->LastFrame();
    EXPECT_TRUE(Close(closed.At(DIALOG.x0 + 3, 300), ScreenBackground())) << "the box and the shade are gone";
    EXPECT_FALSE(launcher->QuitRequested());
    ASSERT_TRUE(launcher->RunUntil([&] { return ShownDialog() != nullptr; }, 2000));

    // The second button: EXIT quits.
    launcher->Frame();
    rovane::test_support::PushClick(window->windowId(), 550, 335);
    launcher->Frame();
    ASSERT_EQ(window->answered().size(), 2u);
    EXPECT_EQ(window->answered()[1].answer, "EXIT");
    EXPECT_FALSE(window->answered()[1].ok);
    launcher->RunFrames(2);
    EXPECT_TRUE(launcher->QuitRequested());
}

}  // namespace
}  // namespace rovane::launcher::test
