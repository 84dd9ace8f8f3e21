// `rovane run` and `rovane demo` with the window view, in child processes:
// the video system's libraries left out of the start (the view's module is
// opened only for a window), the one-line refusal without a display, --screenshot refused by the views
// that draw no pictures, the demo on a virtual display, whose screenshots
// show Coin Run's world and HUD after the update (waiting for the player,
// and played from a timeline), and a new game (the template's camera) with a
// sprite from a PNG of its content added, built, downloaded and drawn (and
// played by the headless view, which draws none).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/files.h"
#include "engine/ui/rgba_image.h"
#include "engine/ui/ui_painter.h"
#include "tests/support/command_runner.h"
#include "tests/support/picture_checks.h"
#include "tests/support/virtual_display.h"

namespace rovane::app {

namespace {

using rovane::test_support::CommandResult;

size_t Lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(WindowViewCommand, WithoutADisplayItSaysSoInOneLineAndExits2) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder{"rovane-window-command"};
    const rovane::test_support::EnvironmentChanges noDisplay = {
        {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};
    const std::string shot = folder.Path() + "/shot.png";
    const std::vector<std::string> commands[] = {
        {"run", "--ui", "window", "--data", folder.Path(), "--screenshot", shot},
        {"demo", "--ui", "window", "--out", folder.Path(), "--port", "0", "--screenshot", shot},
    };
    for (const auto& arguments : commands) {
        CommandResult result = rovane::test_support::RunRovaneWith(arguments, noDisplay);
        EXPECT_EQ(result.exitCode, 2) << arguments[0] << result.err << result.out;
        EXPECT_EQ(Lines(result.err), 1u) << arguments[0] << result.err;
        EXPECT_NE(result.err.find("no display"), std::string::npos) << arguments[0] << result.err;
        EXPECT_FALSE(base::FileExists(shot)) << arguments[0];
    }
}

TEST(WindowViewCommand, TheVideoSystemsLibrariesAreNotLoadedAtStart) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    // The dynamic loader lists what it loads before main and stops there.
    CommandResult result = rovane::test_support::RunRovaneWith({}, {{"LD_TRACE_LOADED_OBJECTS", "1"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("libc.so"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("libSDL2"), std::string::npos) << result.out;
}

TEST(WindowViewCommand, ViewsThatDrawNoPicturesRefuseTheScreenshot) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder{"rovane-window-command"};
    for (const char* ui : {"headless", "terminal"}) {
        CommandResult result =
            rovane::test_support::RunRovane({"run", "--ui", ui, "--data", folder.Path(), "--frames", "1",
                                             "--screenshot", folder.Path() + "/shot.png"});
        EXPECT_EQ(result.exitCode, 2) << ui << result.err;
        EXPECT_EQ(Lines(result.err), 1u) << ui << result.err;
        EXPECT_NE(result.err.find("--screenshot needs --ui window"), std::string::npos) << ui << result.err;
        EXPECT_FALSE(base::FileExists(folder.Path() + "/shot.png")) << ui;
    }
}

// The game's 1280 x 720 screen in the window (sized for the launcher's
// 1920 x 1080 screen on a 1280 x 800 display: 1152 x 648) at 0.9: 90 pixels a
// world unit (the camera shows 7.2 units high), canvas units 0.9 pixels.
constexpr int SCREEN_WIDTH = 1152;
constexpr int SCREEN_HEIGHT = 648;
const engine::Rgba SKY{135, 204, 245, 255};

TEST(WindowViewCommand, TheDemosScreenshotShowsCoinRunAfterTheUpdate) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    rovane::test_support::VirtualDisplay display(1280, 800);
    base::TemporaryFolder folder{"rovane-window-command"};
    const std::string shot = folder.Path() + "/game.png";
    CommandResult result =
        rovane::test_support::RunRovane({"demo", "--ui", "window", "--out", folder.Path(), "--port", "0",
                                         "--rate", "0", "--seconds", "0.5", "--screenshot", shot});
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_NE(result.out.find("demo: downloaded 6 files"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("[Rovane] HotUpdateScripts: RunGame"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("demo: steer the runner"), std::string::npos)
        << "the player steers in the window";
    EXPECT_EQ(result.out.find("downloading..."), std::string::npos) << "the window view writes no UI lines";

    const engine::RgbaImage frame = engine::RgbaImage::ReadPng(shot);
    ASSERT_EQ(frame.width(), SCREEN_WIDTH);
    ASSERT_EQ(frame.height(), SCREEN_HEIGHT);
    // The camera at (0, 1.2): the runner waits at x = -4 on the ground (its
    // body left of its eyes at 199, 438), the first coin at -1.5, the ground
    // below y = -0.5 (pixels from 477 down), the sky elsewhere.
    EXPECT_TRUE(rovane::test_support::Close(frame.At(199, 438), {232, 72, 60, 255}, 12))
        << frame.At(199, 438);
    EXPECT_TRUE(rovane::test_support::Close(frame.At(452, 432), {236, 168, 30, 255}, 12))
        << frame.At(452, 432);
    EXPECT_TRUE(rovane::test_support::Close(frame.At(576, 600), {77, 158, 66, 255}, 12))
        << frame.At(576, 600);
    EXPECT_TRUE(rovane::test_support::Close(frame.At(700, 250), SKY, 12)) << frame.At(700, 250);
    // The HUD over it at the game screen's scale: the title 326 units above
    // the middle (pixels 14..47, right of the score), the score at the top left.
    const rovane::test_support::Box title = rovane::test_support::Ink(frame, 250, 14, 902, 47, SKY);
    EXPECT_GT(title.width(), 300) << title << ": \"Rovane demo: Coin Run, second edition\"";
    EXPECT_NEAR(title.centreX(), SCREEN_WIDTH / 2, 8) << title;
    EXPECT_FALSE(rovane::test_support::Ink(frame, 30, 14, 230, 54, SKY).empty()) << "the score";
}

// Played from a timeline in the window: the camera has followed the runner
// to the end of the level, where the goal's pole stands. With
// ROVANE_SCREENSHOTS set to a folder the frame is left there as
// coin-run.png (the README's picture, docs/coin-run.png).
TEST(WindowViewCommand, TheDemoPlayedFromATimelineFollowsTheRunner) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    rovane::test_support::VirtualDisplay display(1280, 800);
    base::TemporaryFolder folder{"rovane-window-command"};
    const std::string input = folder.Path() + "/input.jsonl";
    base::WriteFileAtomic(input, R"({"t":0.25,"key":"RightArrow","down":true}
{"t":1.0,"key":"Space","down":true}
{"t":1.05,"key":"Space","down":false}
{"t":2.0,"key":"Space","down":true}
{"t":2.05,"key":"Space","down":false}
)");
    const std::string shot = folder.Path() + "/coin-run.png";
    CommandResult result = rovane::test_support::RunRovane({"demo", "--ui", "window", "--out", folder.Path(),
                                                            "--port", "0", "--rate", "0", "--seconds", "2.6",
                                                            "--input", input, "--screenshot", shot});
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_NE(result.out.find("[Rovane] Coin Run: Coin1 collected"), std::string::npos) << result.out;
    const engine::RgbaImage frame = engine::RgbaImage::ReadPng(shot);
    ASSERT_EQ(frame.width(), SCREEN_WIDTH);
    // The camera at x = 8: the goal (x = 12, two units high from the ground)
    // 4 units right of the middle, its pole at pixels 908..919.
    EXPECT_TRUE(rovane::test_support::Close(frame.At(913, 420), {92, 64, 44, 255}, 12)) << frame.At(913, 420);
    EXPECT_TRUE(rovane::test_support::Close(frame.At(199, 438), SKY, 12))
        << "the runner left its start" << frame.At(199, 438);
    if (const char* keep = std::getenv("ROVANE_SCREENSHOTS"); keep != nullptr && *keep != '\0') {
        frame.WritePng(std::string(keep) + "/coin-run.png");
    }
}

TEST(WindowViewCommand, AGamesSpriteIsDrawnThroughItsCameraAfterTheDownload) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    rovane::test_support::VirtualDisplay display(1280, 800);
    base::TemporaryFolder folder{"rovane-window-command"};
    const std::string game = folder.Path() + "/game";
    ASSERT_EQ(rovane::test_support::RunRovane({"new", game}).exitCode, 0);
    // A 4 x 4 picture: its left half red, its right half transparent.
    engine::RgbaImage half(4, 4, {0, 0, 0, 0});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 2; ++x) half.Set(x, y, {255, 0, 0, 255});
    }
    base::CreateDirectories(game + "/Assets/HotUpdateResources/Sprites");
    half.WritePng(game + "/Assets/HotUpdateResources/Sprites/Runner.png");
    const std::string scenePath = game + "/Assets/HotUpdateResources/Scene/Game.scene";
    std::string scene = *base::ReadFile(scenePath);
    scene = scene.substr(0, scene.rfind("]}")) + R"(,
{"id": 51, "name": "Runner", "components": [{"type": "Transform", "fields": {"localPosition": {"x": -4, "y": 0, "z": 0}}},
  {"type": "SpriteRenderer", "fields": {"sprite": {"asset": "Assets/HotUpdateResources/Sprites/Runner.png", "type": "Sprite"}, "size": {"x": 2, "y": 2}}}]}
]}
)";
    base::WriteFileAtomic(scenePath, scene);
    CommandResult built = rovane::test_support::RunRovane(
        {"build", game, "--version", "1", "--out", folder.Path() + "/server"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const std::string shot = folder.Path() + "/world.png";
    CommandResult run = rovane::test_support::RunRovane(
        {"run", "--project", game, "--base-url", "file://" + folder.Path() + "/server/DLC/", "--data",
         folder.Path() + "/device", "--ui", "window", "--play", "0.5", "--screenshot", shot});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    const engine::RgbaImage frame = engine::RgbaImage::ReadPng(shot);
    // The 1280 x 720 screen at 0.9: 1152 x 648, 64.8 pixels a unit; the runner
    // 2 units wide around x = -4: its red half covers pixels 252..316.
    ASSERT_EQ(frame.width(), 1152);
    // The template's camera: 5 units up and down from (0, 0), its background.
    const engine::Rgba background{41, 51, 77, 255};
    EXPECT_TRUE(rovane::test_support::Close(frame.At(284, 324), {255, 0, 0, 255})) << frame.At(284, 324);
    EXPECT_TRUE(rovane::test_support::Close(frame.At(330, 324), background))
        << "the transparent half" << frame.At(330, 324);
    EXPECT_TRUE(rovane::test_support::Close(frame.At(240, 324), background)) << frame.At(240, 324);
    EXPECT_TRUE(rovane::test_support::Close(frame.At(900, 500), background)) << frame.At(900, 500);

    // The headless view, which draws no world, plays the same content.
    CommandResult headless = rovane::test_support::RunRovane(
        {"run", "--project", game, "--base-url", "file://" + folder.Path() + "/server/DLC/", "--data",
         folder.Path() + "/device", "--ui", "headless", "--play", "0.3"});
    EXPECT_EQ(headless.exitCode, 0) << headless.err;
    EXPECT_NE(headless.out.find("game: the game starts"), std::string::npos) << headless.out;
}

}  // namespace

}  // namespace rovane::app
