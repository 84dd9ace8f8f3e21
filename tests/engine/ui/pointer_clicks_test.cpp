// Clicks from the input's pointer, as the headless view makes them from an
// input timeline: a press and a release over the same button click it, with
// the pointer's y counted from the bottom; a dialog takes the clicks while it
// is shown.
#include "engine/ui/pointer_clicks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_timeline.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/dialog.h"
#include "engine/ui/headless_renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine {

namespace {

using engine::SceneObject;

class PointerClicksTest : public engine::test::EngineTest {
  protected:
    // The reference resolution of 1280 x 720 makes one canvas unit one pixel in these tests, so
    // the positions in the timelines can be worked out directly. Jump's centre is at x = 1280 / 2
    // = 640 and y = 720 / 2 + 200 = 560.
    PointerClicksTest() {
        engine::RegisterUiTypes();
        SceneObject* canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::CanvasScaler>()->referenceResolution = {1280, 720};
        // 200 x 100 canvas units, 200 above the centre: pixels 540..740 x 510..610 from the bottom.
        AddButton(canvas, "Jump", {0, 200});
        engine::HeadlessRendererOptions options;
        // The renderer's lines are dropped, since these tests look at the clicks alone.
        options.writeLine = [](const std::string&) {};
        renderer = std::make_unique<engine::HeadlessRenderer>(std::move(options));
        engine->renderer = [this] { renderer->Render(); };
    }

    // `position` is the offset of the button's centre from the centre of its parent, with y
    // growing upwards. The listener keeps its own copy of the name, so `clicks` shows both which
    // buttons were pressed and in what order.
    engine::Button* AddButton(SceneObject* parent, const std::string& name, engine::Vector2 position) {
        SceneObject* object = SceneObject::Create(name, parent);
        auto* rect = object->AddComponent<engine::RectTransform>();
        rect->anchoredPosition = position;
        rect->sizeDelta = {200, 100};
        auto* button = object->AddComponent<engine::Button>();
        button->onClick.AddListener([this, name] { clicks.push_back(name); });
        return button;
    }

    // Plays `lines` (an input timeline) over frames of 0.1 s.
    void Play(const std::string& lines, double seconds = 1.0) {
        engine::InputTimeline timeline = engine::InputTimeline::Parse(lines);
        // Events due by `elapsed` are fed before the frame runs, so that frame already sees them,
        // and two events with the same time arrive together. Each call starts a new timeline at 0,
        // and the default of one second leaves several frames after the last event for a late
        // click to show.
        for (double elapsed = 0; elapsed < seconds; elapsed += 0.1) {
            timeline.Feed(engine->input(), elapsed);
            Frame(0.1);
        }
    }

    std::vector<std::string> clicks;
    std::unique_ptr<engine::HeadlessRenderer> renderer;
};

TEST_F(PointerClicksTest, APressAndAReleaseOverAButtonClickIt) {
    struct Case {
        const char* name;
        const char* lines;
        std::vector<std::string> clicks;
    };
    // Jump covers x 540 to 740 and y 510 to 610. The third case uses y = 720 - 560 = 160, where
    // the button would be if y were counted from the top, so a wrong direction shows up as a
    // click. x = 800 lies to the right of it and x = 500 to the left: both ends of a click have to
    // be on the button. In the second case press and release reach the same frame, so a look at
    // the button's state once per frame would miss them.
    const Case cases[] = {
        {"pressed and released on it",
         "{\"t\":0.1,\"mouse\":[640,560],\"button\":0,\"down\":true}\n"
         "{\"t\":0.3,\"mouse\":[700,600],\"button\":0,\"down\":false}\n",
         {"Jump"}},
        {"both in one frame",
         "{\"t\":0.1,\"mouse\":[545,515],\"button\":0,\"down\":true}\n"
         "{\"t\":0.1,\"mouse\":[545,515],\"button\":0,\"down\":false}\n",
         {"Jump"}},
        {"where it would be if y grew downwards",
         "{\"t\":0.1,\"mouse\":[640,160],\"button\":0,\"down\":true}\n"
         "{\"t\":0.2,\"mouse\":[640,160],\"button\":0,\"down\":false}\n",
         {}},
        {"released beside it",
         "{\"t\":0.1,\"mouse\":[640,560],\"button\":0,\"down\":true}\n"
         "{\"t\":0.2,\"mouse\":[800,560]}\n"
         "{\"t\":0.3,\"mouse\":[800,560],\"button\":0,\"down\":false}\n",
         {}},
        {"pressed beside it and released on it",
         "{\"t\":0.1,\"mouse\":[500,560],\"button\":0,\"down\":true}\n"
         "{\"t\":0.3,\"mouse\":[640,560],\"button\":0,\"down\":false}\n",
         {}},
        {"with the secondary button",
         "{\"t\":0.1,\"mouse\":[640,560],\"button\":1,\"down\":true}\n"
         "{\"t\":0.3,\"mouse\":[640,560],\"button\":1,\"down\":false}\n",
         {}},
    };
    for (const Case& c : cases) {
        clicks.clear();
        Play(c.lines);
        EXPECT_EQ(clicks, c.clicks) << c.name;
    }
}

TEST_F(PointerClicksTest, WhileADialogIsShownTheScreensButtonsTakeNoClicks) {
    // The policy answers with the last button (Later) when the dialog shows.
    engine::HeadlessRendererOptions options;
    options.answer = engine::DialogAnswer::No;
    options.writeLine = [](const std::string&) {};
    // Takes the place of the fixture's renderer. The engine's hook reads the member at each frame,
    // so it needs no change.
    renderer = std::make_unique<engine::HeadlessRenderer>(std::move(options));
    SceneObject* box = SceneObject::Create("Dialog");
    box->AddComponent<engine::RectTransform>()->sizeDelta = {1280, 720};
    // The buttons are added after the dialog is marked as shown, which works here because no frame
    // runs in between.
    box->AddComponent<engine::Dialog>()->MarkShown();
    AddButton(box, "Ok", {0, -200});  // pixels 540..740 x 110..210 from the bottom
    // Last of the two, so the No policy presses it. Its listener records the press without hiding
    // the box, and the dialog therefore stays up for the mouse clicks that follow. It covers x 940
    // to 1140, clear of both clicks.
    AddButton(box, "Later", {400, -200});
    Play(
        "{\"t\":0.1,\"mouse\":[640,560],\"button\":0,\"down\":true}\n"
        "{\"t\":0.2,\"mouse\":[640,560],\"button\":0,\"down\":false}\n"
        "{\"t\":0.3,\"mouse\":[640,160],\"button\":0,\"down\":true}\n"
        "{\"t\":0.4,\"mouse\":[640,160],\"button\":0,\"down\":false}\n");
    // "Later" comes from the policy when the dialog is first seen and "Ok" from the second click,
    // at (640, 160). The first click, at (640, 560), is on Jump and must leave no trace.
    EXPECT_EQ(clicks, (std::vector<std::string>{"Later", "Ok"})) << "Jump, below the dialog, took no click";
}

}  // namespace

}  // namespace rovane::engine
