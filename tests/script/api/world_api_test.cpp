// The world and the UI as scripts build and move them: the colour constants,
// a camera and a sprite renderer whose sprite comes from a bundle, a prefab
// that names a sprite, world and screen points, rect transforms, images,
// labels and active objects; and, on a virtual display, a sprite and a UI
// rectangle that a script moves between two frames drawn at their new places.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "assets/assets.h"
#include "base/files.h"
#include "base/log.h"
#include "engine/core/engine.h"
#include "engine/core/engine_types.h"
#include "engine/rendering/camera.h"
#include "engine/rendering/sprite.h"
#include "engine/rendering/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_types.h"
#include "engine/ui/window_renderer.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"
#include "script/runtime/script_method.h"
#include "tests/assets/loader_fixture.h"
#include "tests/support/picture_checks.h"
#include "tests/support/script_runtime_fixture.h"
#include "tests/support/virtual_display.h"

namespace rovane::script {

namespace {

constexpr const char* RUNNER = "Assets/Sprites/Runner.png";
constexpr const char* COIN = "Assets/Prefab/Coin.prefab";

// A 3 x 2 picture of white pixels.
std::string WhitePng() {
    // WritePng takes a path, so the picture goes through a file and comes back as encoded bytes,
    // the form in which WriteBundle is given the sprite entry.
    base::TemporaryFolder folder{"rovane-world-png"};
    engine::RgbaImage(3, 2, {255, 255, 255, 255}).WritePng(folder.Path() + "/white.png");
    return *base::ReadFile(folder.Path() + "/white.png");
}

// Each test starts with one sprite and one prefab in a bundle, an initialised asset system, and a
// canvas whose single red panel also carries a text. Member order matters: C++ destroys members in
// reverse, so the reference to the domain goes first, then the engine, while the folder and the
// log outlive both.
class WorldApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        domain = rovane::test_support::FixtureDomain();
        script::InitializeCallBindings(*domain, script::EngineCallBindings());
        base::CreateDirectories(folder / "base");
        // The prefab stores its sprite as a path with a type, not as picture data, so the path has
        // to be the one the bundle and the manifest list. The prefab test reads sortingOrder 2
        // back.
        const std::string coin =
            R"({"objects":[{"id":1,"name":"Coin","components":[{"type":"SpriteRenderer","fields":{"sprite":{"asset":")" +
            std::string(RUNNER) + R"(","type":"Sprite"},"sortingOrder":2}}]}]})";
        assets::test::WriteBundle(folder / "base", "res.bundle",
                                  {{RUNNER, "Sprite", WhitePng()}, {COIN, "GameObject", coin}});
        assets::test::WriteManifestBundle(folder / "base",
                                          assets::test::MakeManifest({{"res.bundle", {}, {RUNNER, COIN}}}));
        // The asset system is reached through static functions, so it is reset before this test's
        // own folders are given to it.
        assets::Assets::Reset();
        auto request = assets::test::InitializeFrom(engine, assets::Assets::Loader(), folder / "base/",
                                                    folder / "update/");
        // A fatal failure here makes gtest skip the test body, so no test runs with a null canvas
        // or panel.
        ASSERT_TRUE(request->error.empty()) << request->error;
        canvas = engine::SceneObject::Create("Canvas");
        canvas->AddComponent<engine::CanvasScaler>()->referenceResolution = {400, 200};
        panel = engine::SceneObject::Create("Panel", canvas);
        panel->AddComponent<engine::RectTransform>()->sizeDelta = {40, 40};
        panel->AddComponent<engine::Image>()->color = {1, 0, 0, 1};
        panel->AddComponent<engine::Text>()->text = "Score";
    }
    // The screen size is static and one test sets it to 800 x 400. Without this line that size
    // would carry over into the next test of the process.
    void TearDown() override { engine::Camera::SetScreenSize({0, 0}); }

    // Finds the method by name and number of arguments, so a wrong count in a test means a failed
    // lookup. The empty first argument of Invoke stands where an instance would go.
    script::Value World(const char* method, script::ValueList arguments = {}) {
        return script::ScriptMethod::Find(*domain->FindType("Fixtures.WorldCalls"), method,
                                          static_cast<int>(arguments.size()))
            ->Invoke({}, arguments);
    }
    // For script methods that return a string; with another kind of result std::get throws and the
    // test fails.
    std::string Text(const char* method, script::ValueList arguments = {}) {
        return std::get<std::string>(World(method, std::move(arguments)));
    }

    base::CapturedLog log;
    base::TemporaryFolder folder;
    engine::Engine engine;
    std::shared_ptr<script::Domain> domain;
    engine::SceneObject* canvas = nullptr;
    engine::SceneObject* panel = nullptr;
};

// Yellow is not (1, 1, 0): its green and blue are 0.922 and 0.016, the rounded forms of the
// 0.92156863 and 0.015686275 that the drawing test below compares pixels with.
TEST_F(WorldApiTest, TheColourConstantsAreTheUsualOnes) {
    EXPECT_EQ(
        Text("Colours"),
        "RGBA(1.000, 0.000, 0.000, 1.000) RGBA(0.000, 1.000, 0.000, 1.000) RGBA(0.000, 0.000, 1.000, 1.000) "
        "RGBA(1.000, 1.000, 1.000, 1.000) RGBA(0.000, 0.000, 0.000, 1.000) RGBA(1.000, 0.922, 0.016, 1.000) "
        "RGBA(0.000, 1.000, 1.000, 1.000) RGBA(1.000, 0.000, 1.000, 1.000) RGBA(0.500, 0.500, 0.500, 1.000) "
        "RGBA(0.000, 0.000, 0.000, 0.000) True RGBA(0.250, 0.250, 0.250, 1.000)");
}

// The script reports what it built as one line of text, then the same values are read from the
// native components, so a wrapper that only remembers what it was told would not pass.
TEST_F(WorldApiTest, AScriptBuildsACameraAndASpriteFromTheBundle) {
    EXPECT_EQ(Text("BuildWorld", {1.0f, 2.0f, std::string(RUNNER)}),
              "True Assets/Sprites/Runner.png 3x2 RGBA(1.000, 0.922, 0.016, 1.000) 3 True False "
              "RGBA(0.000, 0.000, 0.500, 1.000) 5");
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 5);
    auto* body = engine::SceneObject::Find("Runner")->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->sprite.path, RUNNER);
    EXPECT_EQ(body->size, (engine::Vector2{2, 1}));
    EXPECT_EQ(body->sortingOrder, 3);
    EXPECT_TRUE(body->flipX);
    std::shared_ptr<engine::Sprite> sprite = body->LoadedSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width(), 3);
    // Pixels count from zero, so (2, 1) is the last one of the 3 x 2 picture. It is white although
    // the renderer is yellow: the tint stays with the renderer and does not change the sprite.
    EXPECT_EQ(sprite->pixels().At(2, 1), (engine::Rgba{255, 255, 255, 255}));
    // After this call the renderer has no sprite but keeps its colour, which is the state the
    // drawing test relies on for a flat yellow rectangle.
    EXPECT_EQ(Text("PlainRectangle", {std::string("Runner")}), "True RGBA(1.000, 0.922, 0.016, 1.000)");
    EXPECT_EQ(body->LoadedSprite(), nullptr);
}

TEST_F(WorldApiTest, APrefabNamesItsSpriteByPath) {
    const std::string spawned =
        std::get<std::string>(script::ScriptMethod::Find(*domain->FindType("Fixtures.AssetCalls"), "Spawn", 1)
                                  ->Invoke({}, {std::string(COIN)}));
    EXPECT_EQ(spawned, "Coin False");
    auto* coin = engine::SceneObject::Find("Coin")->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->sortingOrder, 2);
    ASSERT_NE(coin->LoadedSprite(), nullptr);
    EXPECT_EQ(coin->LoadedSprite()->height(), 2);
}

TEST_F(WorldApiTest, ScriptsConvertBetweenWorldAndScreenPoints) {
    // This has to come before BuildWorld, which makes the camera; afterwards the same call gives
    // points.
    EXPECT_EQ(Text("Convert", {0.0f, 0.0f}), "no camera");
    Text("BuildWorld", {1.0f, 2.0f, std::string(RUNNER)});
    // 200 / 10 = 20 pixels a unit on the 400 x 200 screen, the camera at (1, 2, -10).
    EXPECT_EQ(Text("Convert", {3.0f, 1.0f}), "(240.00, 80.00, 10.00) (3.00, 1.00, 0.00)");
    // Twice the height doubles the scale to 400 / 10 = 40 pixels a unit: x is 400 + (3 - 1) * 40 =
    // 480 and y is 200 + (1 - 2) * 40 = 160. The way back still gives (3, 1), so neither direction
    // may keep the old size.
    engine::Camera::SetScreenSize({800, 400});
    EXPECT_EQ(Text("Convert", {3.0f, 1.0f}), "(480.00, 160.00, 10.00) (3.00, 1.00, 0.00)");
}

TEST_F(WorldApiTest, ScriptsMoveShapeAndPaintTheUi) {
    World("MoveUi", {std::string("Canvas/Panel"), 100.0f, 50.0f, 60.0f, 20.0f});
    auto* rect = panel->GetComponent<engine::RectTransform>();
    EXPECT_EQ(rect->anchoredPosition, (engine::Vector2{100, 50}));
    EXPECT_EQ(rect->sizeDelta, (engine::Vector2{60, 20}));
    // Laid out the next frame: 60 x 20 around (300, 50) of the 400 x 200 screen.
    const engine::UiDrawList list = engine::UiLayout::Build({400, 200}, 400, 200);
    ASSERT_FALSE(list.items.empty());
    // Pixel rectangles count y from the top while anchoredPosition counts it upwards: the centre
    // is at 100 - 50 = 50, and half the height less gives 40. Across, 200 + 100 - 30 = 270.
    EXPECT_EQ(list.items[0].rect, (engine::PixelRect{270, 40, 60, 20}));

    EXPECT_EQ(Text("ShapeUi", {std::string("Canvas/Panel")}),
              "(0.0, 0.0) (1.0, 0.5) (0.0, 1.0) (100.0, 50.0) (60.0, 20.0)");
    // The text lists the lower anchor, the upper anchor, the pivot, the position and the size. The
    // last two are still those MoveUi set, so changing the anchors and the pivot leaves them
    // alone.
    EXPECT_EQ(rect->anchorMax, (engine::Vector2{1, 0.5f}));
    EXPECT_EQ(rect->pivot, (engine::Vector2{0, 1}));

    EXPECT_EQ(Text("Paint", {std::string("Canvas/Panel"), 0.0f, 1.0f, 0.0f, 30}),
              "RGBA(0.000, 1.000, 0.000, 1.000) RGBA(0.000, 1.000, 1.000, 1.000) 30 True");
    EXPECT_EQ(panel->GetComponent<engine::Image>()->color, (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(panel->GetComponent<engine::Text>()->color, (engine::Color{0, 1, 1, 1}));
    EXPECT_EQ(panel->GetComponent<engine::Text>()->fontSize, 30);

    EXPECT_EQ(Text("Hide", {std::string("Canvas/Panel")}), "False True");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(engine::UiLayout::Build({400, 200}, 400, 200).items.empty());
    EXPECT_EQ(Text("Reveal"), "True");
    // The one panel gives two items, one for its image and one for its text; hidden, it gave none.
    EXPECT_EQ(engine::UiLayout::Build({400, 200}, 400, 200).items.size(), 2u);
}

TEST_F(WorldApiTest, WhatAScriptMovesIsDrawnAtItsNewPlaceTheNextFrame) {
    rovane::test_support::VirtualDisplay display(1280, 800);
    Text("BuildWorld", {0.0f, 0.0f, std::string(RUNNER)});
    World("PlainRectangle", {std::string("Runner")});
    engine::WindowRendererOptions options;
    options.scale = 1;
    auto window = std::make_unique<engine::WindowRenderer>(options);
    // The callback refers to the local window, so the engine may run frames only while that window
    // exists.
    engine.renderer = [&window] { window->Render(); };
    const engine::Rgba yellow = engine::ToRgba({1, 0.92156863f, 0.015686275f, 1});
    const engine::Rgba red{255, 0, 0, 255};
    const engine::Rgba background{0, 0, 128, 255};
    // At 20 pixels a unit the runner lands at x = 200 - 5 * 20 = 100 and, with y counted from the
    // top, at 100 + 2.5 * 20 = 150. The three points sampled below are the runner, the panel and
    // an empty spot.
    World("Move", {std::string("Runner"), -5.0f, -2.5f});
    engine.RunFrame();
    engine::RgbaImage frame = window->LastFrame();
    // The runner, 40 x 20 pixels around (100, 150); the panel, 40 x 40 around the middle.
    EXPECT_TRUE(rovane::test_support::Close(frame.At(100, 150), yellow, 3)) << frame.At(100, 150);
    EXPECT_TRUE(rovane::test_support::Close(frame.At(200, 100), red, 3)) << frame.At(200, 100);
    EXPECT_TRUE(rovane::test_support::Close(frame.At(300, 50), background, 3)) << frame.At(300, 50);

    // The runner goes to (300, 50), which was empty, and the panel to (100, 150), where the runner
    // was. The middle must then show the background, so a frame that kept anything of the first
    // one fails.
    World("Move", {std::string("Runner"), 5.0f, 2.5f});
    World("MoveUi", {std::string("Canvas/Panel"), -100.0f, -50.0f, 40.0f, 40.0f});
    engine.RunFrame();
    frame = window->LastFrame();
    EXPECT_TRUE(rovane::test_support::Close(frame.At(300, 50), yellow, 3)) << frame.At(300, 50);
    EXPECT_TRUE(rovane::test_support::Close(frame.At(100, 150), red, 3)) << frame.At(100, 150);
    EXPECT_TRUE(rovane::test_support::Close(frame.At(200, 100), background, 3)) << frame.At(200, 100);
    window.reset();
}

}  // namespace

}  // namespace rovane::script
