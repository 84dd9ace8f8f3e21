// The window view's world on a virtual display: sprites of known colours at
// known world places, turns, sizes and sorting orders are those colours at
// the expected pixels (the camera's background elsewhere), a PNG sprite's
// transparent pixels show what is beneath, a sprite or UI rectangle moved
// between frames is drawn at its new place in the next frame, the UI is
// drawn over the world, and the game's screen keeps its aspect ratio in a
// resized window. With ROVANE_SCREENSHOTS set to a folder, the table's
// screenshots are left there.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/files.h"
#include "engine/math/quaternion.h"
#include "engine/rendering/camera.h"
#include "engine/rendering/sprite.h"
#include "engine/rendering/sprite_renderer.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/window_renderer.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/picture_checks.h"
#include "tests/support/virtual_display.h"

namespace rovane::engine {

namespace {

using engine::Rgba;
using engine::SceneObject;
using engine::SpriteRenderer;
using engine::Vector3;

// Must stay equal to the backgroundColor that SetUp gives the camera, since probes outside the
// sprites expect exactly this colour.
const Rgba BACKGROUND{0, 0, 128, 255};
const Rgba RED{255, 0, 0, 255};
const Rgba GREEN{0, 255, 0, 255};
const Rgba BLUE{0, 0, 255, 255};
const Rgba YELLOW{255, 255, 0, 255};

// A pixel that must show a colour.
struct Probe {
    int x;
    int y;
    Rgba colour;
};

// A 4 x 2 picture: its left half opaque yellow, its right half transparent.
std::shared_ptr<engine::Sprite> HalfYellow() {
    // Each picture pixel covers a whole unit when the sprite is drawn 4 x 2 units large, so the
    // edge between yellow and transparent falls on the sprite's centre line.
    engine::RgbaImage pixels(4, 2, {0, 0, 0, 0});
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) pixels.Set(x, y, YELLOW);
    }
    base::TemporaryFolder folder{"rovane-sprite"};
    // The pixels go through a real PNG file and back, so the sprite is built by the decoder with
    // its alpha channel. Disc below skips this step and hands its pixels over directly.
    pixels.WritePng(folder.Path() + "/half.png");
    return engine::Sprite::FromPng("Assets/Sprites/Half.png", *base::ReadFile(folder.Path() + "/half.png"));
}

// Sets up a canvas and a camera with fixed numbers so that a test can work out pixels by hand:
// world (x, y) lands at pixel (200 + 20x, 100 - 20y) while the camera is at the origin. A test
// builds its scene first and then calls Open. The members are public because the table's build
// functions reach them through a WindowWorldTest reference, which protected access would not allow
// even inside a derived test.
class WindowWorldTest : public engine::test::EngineTest {
  public:
    void SetUp() override {
        // The display has to exist before any window is opened on it, and Open comes later than
        // SetUp in every test.
        display = std::make_unique<rovane::test_support::VirtualDisplay>(1280, 800);
        // A 400 x 200 screen at scale 1; the camera shows 10 units high: 20 pixels a unit.
        SceneObject::Create("Canvas")->AddComponent<engine::CanvasScaler>()->referenceResolution = {400, 200};
        camera = SceneObject::Create("Camera")->AddComponent<engine::Camera>();
        // Half the visible height in units: 200 pixels over 2 * 5 units gives the 20 pixels a
        // unit.
        camera->orthographicSize = 5;
        camera->backgroundColor = {0, 0, 128.0f / 255, 1};
    }
    void TearDown() override {
        // The window goes before the display it was opened on.
        window.reset();
        display.reset();
        // The screen size is static state of Camera and would otherwise carry over into the next
        // test.
        engine::Camera::SetScreenSize({0, 0});
    }

    // Opens the window at one pixel per unit of the reference resolution and hooks it into the
    // engine's frame. The first frame is drawn here, so LastFrame() has a picture as soon as this
    // returns; a reference resolution that is to decide the window's size must be set before the
    // call.
    void Open() {
        engine::WindowRendererOptions options;
        options.scale = 1;
        window = std::make_unique<engine::WindowRenderer>(options);
        engine->renderer = [this] { window->Render(); };
        Frame();
    }

    // Leaves the renderer's size at its default, one unit square (20 x 20 pixels), and returns the
    // renderer so that a test can change size, sprite or flip afterwards. The name matters: the
    // table finds its sprites by name to remove them.
    SpriteRenderer* AddSprite(const std::string& name, Vector3 position, engine::Color color, int order = 0) {
        SceneObject* object = SceneObject::Create(name);
        object->GetComponent<engine::Transform>()->localPosition = position;
        SpriteRenderer* renderer = object->AddComponent<SpriteRenderer>();
        renderer->color = color;
        renderer->sortingOrder = order;
        return renderer;
    }

    // Allows a difference of 3 for rounding in blending and colour conversion. It uses EXPECT, so
    // one wrong pixel does not hide the others; probes must lie inside the frame.
    void ExpectPixels(const engine::RgbaImage& frame, const std::vector<Probe>& probes,
                      const std::string& name) {
        for (const Probe& probe : probes) {
            const Rgba seen = frame.At(probe.x, probe.y);
            EXPECT_TRUE(rovane::test_support::Close(seen, probe.colour, 3))
                << name << ": at (" << probe.x << ", " << probe.y << ") " << seen << ", not " << probe.colour;
        }
    }

    void Keep(const engine::RgbaImage& frame, const std::string& name) {
        // An empty value counts as not set, so no picture is written to the file system's root by
        // accident.
        if (const char* keep = std::getenv("ROVANE_SCREENSHOTS"); keep != nullptr && *keep != '\0') {
            frame.WritePng(std::string(keep) + "/world-" + name + ".png");
        }
    }

    // Declared before the window, so that member destruction, which runs in reverse, also removes
    // the window first.
    std::unique_ptr<rovane::test_support::VirtualDisplay> display;
    std::unique_ptr<engine::WindowRenderer> window;
    engine::Camera* camera = nullptr;
};

// One window serves the whole table: each case builds its sprites, is drawn and probed, and is
// then cleared away. Probes sit a few pixels inside and outside the expected edges, so a shift or
// a wrong size shows up as a wrong colour.
TEST_F(WindowWorldTest, SpritesAreDrawnAtTheirPlacesTurnsSizesAndOrders) {
    struct Case {
        const char* name;
        std::function<void(WindowWorldTest&)> build;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"a unit square at the origin",
         [](WindowWorldTest& t) {
             // One unit around the centre covers pixels 190..210 both ways, so 191 and 208 are
             // inside while 188 and 212 are outside.
             t.AddSprite("Square", {0, 0, 0}, {1, 0, 0, 1});
         },
         {{200, 100, RED},
          {191, 91, RED},
          {208, 108, RED},
          {188, 100, BACKGROUND},
          {212, 100, BACKGROUND},
          {200, 88, BACKGROUND},
          {200, 112, BACKGROUND}}},
        {"up and right, 2 x 1 units",
         [](WindowWorldTest& t) {
             // The centre is (200 + 5 * 20, 100 - 2 * 20) = (300, 60), since world y points up and
             // pixel y down. The sprite covers 280..320 by 50..70.
             t.AddSprite("Wide", {5, 2, 0}, {0, 1, 0, 1})->size = {2, 1};
         },
         {{300, 60, GREEN},
          {282, 52, GREEN},
          {317, 68, GREEN},
          {277, 60, BACKGROUND},
          {323, 60, BACKGROUND},
          {300, 47, BACKGROUND},
          {300, 73, BACKGROUND},
          {200, 100, BACKGROUND}}},
        {"scaled by its transform",
         [](WindowWorldTest& t) {
             SpriteRenderer* sprite = t.AddSprite("Tall", {-5, 0, 0}, {0, 0, 1, 1});
             // The scale multiplies the default size: 20 x 60 pixels around (100, 100), that is
             // 90..110 by 70..130.
             sprite->sceneObject()->GetComponent<engine::Transform>()->localScale = {1, 3, 1};
         },
         {{100, 100, BLUE},
          {100, 72, BLUE},
          {100, 128, BLUE},
          {100, 67, BACKGROUND},
          {115, 100, BACKGROUND}}},
        {"a 4 x 1 bar turned a quarter round stands upright",
         [](WindowWorldTest& t) {
             SpriteRenderer* bar = t.AddSprite("Bar", {0, 0, 0}, {0, 1, 0, 1});
             bar->size = {4, 1};
             // Upright, the bar covers 190..210 by 60..140. Unturned it would cover 160..240
             // across, and the probes at x 175 and 225 would be green.
             bar->sceneObject()->GetComponent<engine::Transform>()->localRotation =
                 engine::Quaternion::Euler(0, 0, 90);
         },
         {{200, 100, GREEN},
          {200, 64, GREEN},
          {200, 136, GREEN},
          {225, 100, BACKGROUND},
          {175, 100, BACKGROUND},
          {200, 145, BACKGROUND}}},
        {"the higher sorting order is on top, whatever the scene order",
         [](WindowWorldTest& t) {
             t.AddSprite("Front", {0, 0, 0}, {1, 0, 0, 1}, 1);
             // Created after Front and overlapping it, so drawing in scene order would turn the
             // middle blue. It covers 190..230 by 80..120, which leaves blue visible to the right
             // of and above the red square.
             t.AddSprite("Back", {0.5f, 0, 0}, {0, 0, 1, 1}, 0)->size = {2, 2};
         },
         {{200, 100, RED}, {215, 100, BLUE}, {200, 85, BLUE}}},
        {"half transparent over the background",
         [](WindowWorldTest& t) {
             // An alpha of 0.5 becomes 128 of 255, the value the probe blends over the background.
             t.AddSprite("Glass", {0, 0, 0}, {1, 0, 0, 0.5f});
         },
         {{200, 100, rovane::test_support::Over(BACKGROUND, {255, 0, 0, 128})}}},
        {"a PNG sprite's transparent pixels show the background",
         [](WindowWorldTest& t) {
             SpriteRenderer* half = t.AddSprite("Half", {0, 0, 0}, {1, 1, 1, 1});
             half->SetSprite(HalfYellow());
             // Covers 160..240 by 80..120, with yellow up to x = 200; the white tint leaves the
             // picture's colours as they are.
             half->size = {4, 2};
         },
         {{163, 100, YELLOW},
          {197, 83, YELLOW},
          {203, 100, BACKGROUND},
          {237, 117, BACKGROUND},
          {156, 100, BACKGROUND}}},
        {"a sprite mirrored and tinted",
         [](WindowWorldTest& t) {
             SpriteRenderer* half = t.AddSprite("Half", {0, 0, 0}, {1, 0, 0, 1});
             half->SetSprite(HalfYellow());
             half->size = {4, 2};
             // The yellow half moves to 200..240, and the tint multiplies it channel by channel:
             // (255, 255, 0) by (1, 0, 0) gives red.
             half->flipX = true;
         },
         {{230, 100, RED}, {170, 100, BACKGROUND}}},
        {"a disabled sprite is not drawn",
         [](WindowWorldTest& t) {
             t.AddSprite("Hidden", {0, 0, 0}, {1, 0, 0, 1})->SetEnabled(false);
         },
         {{200, 100, BACKGROUND}}},
        {"the camera's place is the middle of the screen",
         [](WindowWorldTest& t) {
             // If the camera's place were ignored, the sprite would be drawn at (260, 120) and the
             // middle would show the background.
             t.camera->sceneObject()->GetComponent<engine::Transform>()->localPosition = {3, -1, -10};
             t.AddSprite("Seen", {3, -1, 0}, {0, 1, 0, 1});
         },
         {{200, 100, GREEN}, {140, 120, BACKGROUND}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Transform* eye = camera->sceneObject()->GetComponent<engine::Transform>();
        // Reset for every case, because a case may move the camera and the camera is not among the
        // objects removed below.
        eye->localPosition = {0, 0, -10};
        c.build(*this);
        // Opened only once, after the first case has built its scene; later cases reuse the
        // window.
        if (!window) Open();
        Frame();
        const engine::RgbaImage frame = window->LastFrame();
        // Checked before probing, as the probes' coordinates hold only for a 400 x 200 frame.
        ASSERT_EQ(frame.width(), 400);
        ASSERT_EQ(frame.height(), 200);
        ExpectPixels(frame, c.probes, c.name);
        // The case's index in the table names the picture, for example world-0.png for the first
        // case.
        Keep(frame, std::to_string(&c - cases));
        // A case that uses a new object name must add it here, or its sprite stays in the pictures
        // of the cases after it.
        for (const char* name :
             {"Square", "Wide", "Tall", "Bar", "Front", "Back", "Glass", "Half", "Hidden", "Seen"}) {
            if (SceneObject* object = SceneObject::Find(name)) engine::Object::DestroyImmediate(object);
        }
        Frame();
    }
}

TEST_F(WindowWorldTest, ASpriteMovedBetweenFramesIsDrawnAtItsNewPlace) {
    SpriteRenderer* runner = AddSprite("Runner", {0, 0, 0}, {1, 0, 0, 1});
    Open();
    ExpectPixels(window->LastFrame(), {{200, 100, RED}, {300, 100, BACKGROUND}}, "before");
    // No change is reported to UiModel here: a world sprite's move has to show up without it.
    runner->sceneObject()->GetComponent<engine::Transform>()->localPosition = {5, 0, 0};
    Frame();
    ExpectPixels(window->LastFrame(), {{200, 100, BACKGROUND}, {300, 100, RED}}, "after");
    // One frame from Open and one from the Frame call above.
    EXPECT_EQ(window->paintedFrames(), 2) << "with a world every frame is drawn";
    EXPECT_EQ(window->laidOutFrames(), 1) << "a moved sprite leaves the UI as it was";
}

TEST_F(WindowWorldTest, TheUiIsDrawnOverTheWorldAndMovesTheNextFrame) {
    // 20 x 10 units fill the 400 x 200 screen exactly, so any pixel without UI is green.
    AddSprite("Ground", {0, 0, 0}, {0, 1, 0, 1})->size = {20, 10};
    SceneObject* panel = SceneObject::Create("Panel", SceneObject::Find("Canvas"));
    engine::RectTransform* rect = panel->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {40, 40};
    panel->AddComponent<engine::Image>()->color = {1, 0, 0, 1};
    SceneObject* glass = SceneObject::Create("Glass", SceneObject::Find("Canvas"));
    glass->AddComponent<engine::RectTransform>()->sizeDelta = {40, 40};
    glass->GetComponent<engine::RectTransform>()->anchoredPosition = {-100, 0};
    glass->AddComponent<engine::Image>()->color = {0, 0, 1, 0.5f};
    Open();
    ExpectPixels(
        window->LastFrame(),
        {{200, 100, RED}, {250, 100, GREEN}, {100, 100, rovane::test_support::Over(GREEN, {0, 0, 255, 128})}},
        "before");
    // Written directly, as native code does, and counted as a change.
    rect->anchoredPosition = {100, 50};
    engine::UiModel::MarkChanged();
    Frame();
    ExpectPixels(window->LastFrame(), {{200, 100, GREEN}, {300, 50, RED}}, "moved by its anchored position");
    // The transform's offset adds to the anchored position, which stays (100, 50): 100 - 100 = 0
    // across and 50 up, so the panel is at (200, 50).
    panel->GetComponent<engine::Transform>()->localPosition = {-100, 0, 0};
    engine::UiModel::MarkChanged();
    Frame();
    ExpectPixels(window->LastFrame(), {{300, 50, GREEN}, {200, 50, RED}}, "moved by its transform");
}

// A scene that comes with a canvas scaler of another size (the game's after
// the launcher's) has its screen fill the window: its UI at the new scale.
TEST_F(WindowWorldTest, ANewScreenSizeFillsTheWindowFromTheNextFrame) {
    AddSprite("Ground", {0, 0, 0}, {0, 1, 0, 1})->size = {40, 20};
    SceneObject* panel = SceneObject::Create("Panel", SceneObject::Find("Canvas"));
    engine::RectTransform* rect = panel->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {20, 20};
    rect->anchoredPosition = {50, 0};
    panel->AddComponent<engine::Image>()->color = {1, 0, 0, 1};
    Open();
    // 400 x 200 at scale 1: the panel covers 240..260.
    ExpectPixels(window->LastFrame(), {{250, 100, RED}, {300, 100, GREEN}}, "the first screen");
    SceneObject::Find("Canvas")->GetComponent<engine::CanvasScaler>()->referenceResolution = {200, 100};
    engine::UiModel::MarkChanged();
    Frame();
    // 200 x 100 in the 400 x 200 window: scale 2, the panel covers 280..320.
    ExpectPixels(window->LastFrame(), {{300, 100, RED}, {250, 100, GREEN}, {300, 75, GREEN}},
                 "the new screen");
    EXPECT_EQ(window->size(), (std::pair<int, int>{400, 200})) << "the window keeps its size";
}

// A disc of `colour` on transparent corners, `size` pixels wide.
std::shared_ptr<engine::Sprite> Disc(const std::string& name, int size, Rgba colour) {
    engine::RgbaImage pixels(size, size, {0, 0, 0, 0});
    const float middle = (static_cast<float>(size) - 1) / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) - middle;
            const float dy = static_cast<float>(y) - middle;
            // For size 32 the middle is 15.5 and the limit 240.25: pixel (1, 15) gives 14.5² +
            // 0.5² = 210.5 and is coloured, corner (0, 0) gives 480.5 and stays transparent.
            if (dx * dx + dy * dy <= middle * middle) pixels.Set(x, y, colour);
        }
    }
    return std::make_shared<engine::Sprite>(name, std::move(pixels));
}

// A small game: ground, a runner, coins and a goal drawn as sprites, the
// camera following the runner, a score over them (the README's picture).
TEST_F(WindowWorldTest, AGameWorldFollowsItsRunnerUnderItsHud) {
    // 800 x 400: 40 pixels a unit.
    SceneObject::Find("Canvas")->GetComponent<engine::CanvasScaler>()->referenceResolution = {800, 400};
    camera->backgroundColor = {0.53f, 0.78f, 0.95f, 1};
    // Reaches from x = -10 to 30, so it spans the 20 units in view for the whole run, and its top
    // at y = -2 is where the runner's lower edge rests.
    SpriteRenderer* ground = AddSprite("Ground", {10, -3.5f, 0}, {0.30f, 0.62f, 0.25f, 1});
    ground->size = {40, 3};
    SpriteRenderer* runner = AddSprite("Runner", {0, -1.5f, 0}, {1, 1, 1, 1}, 2);
    runner->SetSprite(Disc("Assets/Sprites/Runner.png", 32, {230, 70, 60, 255}));
    const std::shared_ptr<engine::Sprite> coin = Disc("Assets/Sprites/Coin.png", 32, {250, 200, 40, 255});
    for (int i = 0; i < 5; ++i) {
        // The coins stand at x = 3, 5.5, 8, 10.5 and 13, alternating between y = -1 and 0.
        SpriteRenderer* made =
            AddSprite("Coin" + std::to_string(i), {3.0f + 2.5f * i, -1.0f + (i % 2), 0}, {1, 1, 1, 1}, 1);
        made->SetSprite(coin);
        made->size = {0.6f, 0.6f};
    }
    SpriteRenderer* pole = AddSprite("Pole", {17, 0, 0}, {0.35f, 0.25f, 0.2f, 1});
    pole->size = {0.2f, 4};
    SpriteRenderer* flag = AddSprite("Flag", {17.6f, 1.5f, 0}, {0.9f, 0.2f, 0.6f, 1}, 1);
    flag->size = {1, 0.7f};
    flag->sceneObject()->GetComponent<engine::Transform>()->localRotation =
        engine::Quaternion::Euler(0, 0, -8);
    SceneObject* score = SceneObject::Create("Score", SceneObject::Find("Canvas"));
    auto* rect = score->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = {0, 160};
    rect->sizeDelta = {600, 60};
    auto* label = score->AddComponent<engine::Text>();
    label->text = "Score 0";
    label->fontSize = 40;
    label->color = {0.1f, 0.1f, 0.2f, 1};
    Open();
    const Rgba sky = engine::ToRgba(camera->backgroundColor);
    // The runner in the middle, a coin 3 units (120 pixels) to its right, half a unit up.
    ExpectPixels(window->LastFrame(),
                 {{400, 260, {230, 70, 60, 255}}, {520, 240, {250, 200, 40, 255}}, {10, 10, sky}},
                 "at the start");
    // The runner goes on, the camera follows it, the coins it passes are taken.
    int taken = 0;
    for (int step = 1; step <= 4; ++step) {
        const float x = 2.5f * step;
        runner->sceneObject()->GetComponent<engine::Transform>()->localPosition = {x, -1.5f, 0};
        camera->sceneObject()->GetComponent<engine::Transform>()->localPosition = {x, 0, -10};
        for (int i = 0; i < 5; ++i) {
            SceneObject* made = SceneObject::Find("Coin" + std::to_string(i));
            // The runner stops at x = 2.5, 5, 7.5 and 10, so coins 0, 1 and 2 are taken at steps
            // 2, 3 and 4: 30 points. This counts on Find no longer returning a deactivated coin;
            // otherwise a taken coin would score again at each later step.
            if (made != nullptr && 3.0f + 2.5f * i <= x) {
                made->SetActive(false);
                label->SetText("Score " + std::to_string(10 * ++taken));
            }
        }
        Frame();
    }
    EXPECT_EQ(label->text, "Score 30");
    const engine::RgbaImage frame = window->LastFrame();
    // The runner stays in the middle; the goal's pole is 7 units (280 pixels) ahead.
    ExpectPixels(frame,
                 {{400, 260, {230, 70, 60, 255}},
                  {680, 220, {89, 64, 51, 255}},
                  {400, 360, {77, 158, 64, 255}},
                  {40, 60, sky}},
                 "after running");
    // The label's own rectangle: its centre is at y = 200 - 160 = 40, with 30 pixels above and
    // below and 300 to either side of x = 400.
    EXPECT_FALSE(rovane::test_support::Ink(frame, 100, 10, 700, 70, sky).empty())
        << "the score over the world";
    if (const char* keep = std::getenv("ROVANE_SCREENSHOTS"); keep != nullptr && *keep != '\0') {
        window->SaveScreenshot(std::string(keep) + "/window-world.png");
    }
}

TEST_F(WindowWorldTest, TheGamesScreenKeepsItsAspectRatioInAResizedWindow) {
    AddSprite("Square", {0, 0, 0}, {1, 0, 0, 1});
    // Covers the last unit before the screen's right edge, x = 380..400, so a stretched or cropped
    // screen would move it or cut it off.
    AddSprite("Edge", {9.5f, 0, 0}, {0, 1, 0, 1});
    Open();
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window->windowId());
    ASSERT_NE(sdlWindow, nullptr);
    SDL_SetWindowSize(sdlWindow, 800, 200);
    // The new size may take a while to arrive, so frames are run for up to about 200 ms until the
    // window reports it; the assertion below catches a timeout.
    for (int i = 0; i < 20 && window->size() != std::pair<int, int>{800, 200}; ++i) {
        SDL_Delay(10);
        Frame();
    }
    ASSERT_EQ(window->size(), (std::pair<int, int>{800, 200}));
    // Draws once more with the size settled, so the picture examined is of the resized window.
    Frame();
    const engine::RgbaImage frame = window->LastFrame();
    ASSERT_EQ(frame.width(), 800);
    // The 400 x 200 screen in the middle: pixels 200..600, black bars beside it.
    ExpectPixels(frame,
                 {{400, 100, RED},
                  {590, 100, GREEN},
                  {300, 100, BACKGROUND},
                  {100, 100, {0, 0, 0, 255}},
                  {700, 100, {0, 0, 0, 255}}},
                 "resized");
    // The game still sees its own screen size, not the window's 800 x 200.
    EXPECT_EQ(engine::Camera::ScreenSize(), (engine::Vector2{400, 200}));
}

}  // namespace

}  // namespace rovane::engine
