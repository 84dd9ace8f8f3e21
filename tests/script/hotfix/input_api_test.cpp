// Rovane.Engine.Input in a game's script, driven by an input timeline the way
// `rovane run --input` drives it: per-frame Down, held and Up of a key, the
// axes, the pointer's position, a touch, and a click on a button heard by a
// script listener, in the script mode of the environment (both run); and the
// keys handed to the game when it starts.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "base/files.h"
#include "engine/input/input_timeline.h"
#include "engine/input/key_code.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/headless_renderer.h"
#include "engine/ui/rect_transform.h"
#include "tests/script/hotfix/script_scene_fixture.h"

namespace rovane::script::test {
namespace {

class InputApiTest : public ScriptSceneTest {};

TEST_F(InputApiTest, ATimelineDrivesAScriptFrameByFrame) {
    // A 1280 x 720 canvas with a button 200 above the centre: pixels
    // 540..740 x 510..610 counted from the bottom.
    engine::SceneObject* canvas = engine::SceneObject::Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::CanvasScaler>()->referenceResolution = {1280, 720};
    engine::SceneObject* jump = engine::SceneObject::Create("Jump", canvas);
    auto* rect = jump->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = {0, 200};
    rect->sizeDelta = {200, 100};
    jump->AddComponent<engine::Button>();
    Call("Fixtures.UiCalls", "Listen",
         {Call("Fixtures.UiCalls", "ButtonOf", {std::string("Canvas/Jump")}), std::string("clicked")});
    engine::HeadlessRendererOptions options;
    options.writeLine = [](const std::string&) {};
    engine::HeadlessRenderer renderer(std::move(options));
    engine.renderer = [&renderer] { renderer.Render(); };
    Call("Fixtures.InputCalls", "AddProbe", {NewObject("Probe")});
    Frame();
    Journal();

    engine::InputTimeline timeline = engine::InputTimeline::Parse(
        "{\"t\":0.0,\"key\":\"Space\",\"down\":true}\n"
        "{\"t\":0.0,\"key\":\"D\",\"down\":true}\n"
        "{\"t\":0.04,\"key\":\"Space\",\"down\":false}\n"
        "{\"t\":0.04,\"key\":\"LeftArrow\",\"down\":true}\n"
        "{\"t\":0.04,\"key\":\"UpArrow\",\"down\":true}\n"
        "{\"t\":0.06,\"mouse\":[600,530]}\n"
        "{\"t\":0.06,\"mouse\":[640,560],\"button\":0,\"down\":true}\n"
        "{\"t\":0.08,\"mouse\":[650,570],\"button\":0,\"down\":false}\n"
        "{\"t\":0.12,\"key\":\"D\",\"down\":false}\n");
    std::vector<std::string> frames;
    for (int i = 0; i < 7; ++i) {
        // Fed before each frame of 0.02 s: an event at t reaches the frame after it.
        timeline.Feed(engine.input(), i * 0.02 + 1e-9);
        Frame();
        frames.push_back(Journal());
    }
    const std::vector<std::string> expected = {
        "DH h1 v0 m0,0,0 t0 !",
        "H h1 v0 m0,0,0 t0",
        "U h0 v1 m0,0,0 t0 !",
        "- h0 v1 m640,560,0 t1Began@640,560#0 down !",
        "- h0 v1 m650,570,0 t1Ended@650,570#0 up|clicked",
        "- h0 v1 m650,570,0 t0",
        "- h-1 v1 m650,570,0 t0",
    };
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(std::get<std::string>(Call("Fixtures.InputCalls", "Refusals")),
              "ArgumentException ArgumentOutOfRangeException");
}

// The game's start hands it the keys (the views stop using them for the
// screen's buttons) and makes sure its persistent data folder is there.
class GameStartTest : public HotfixTest {};

TEST_F(GameStartTest, TheGamesStartHandsItTheKeysAndItsDataFolder) {
    engine.application().persistentDataPath = folder / "device";
    EXPECT_TRUE(engine.input().screenKeys) << "the launcher's screen";
    PrepareDevelopmentMode();
    init->Load();
    ASSERT_EQ(Init::lastLoad.stage, Init::LoadStage::Started);
    EXPECT_FALSE(engine.input().screenKeys);
    EXPECT_TRUE(base::DirectoryExists(folder / "device"));
}

// The script API's KeyCode is the engine's, name for name and value for value.
TEST_F(InputApiTest, TheScriptsKeyCodesAreTheEngines) {
    std::istringstream pairs(std::get<std::string>(Call("Fixtures.InputCalls", "KeyCodes")));
    int keys = 0;
    for (std::string pair; std::getline(pairs, pair, ',');) {
        const size_t equals = pair.find('=');
        const std::string name = pair.substr(0, equals);
        const int value = std::stoi(pair.substr(equals + 1));
        if (name == "None") {
            EXPECT_EQ(value, 0);
            continue;
        }
        ++keys;
        EXPECT_EQ(engine::ParseKeyCode(name), static_cast<engine::KeyCode>(value)) << pair;
    }
    int engineKeys = 0;
    for (int32_t value = 0; value < 600; ++value) engineKeys += engine::IsKeyCode(value) ? 1 : 0;
    EXPECT_EQ(keys, engineKeys);
}

}  // namespace
}  // namespace rovane::script::test
