// The launcher's screen behaviours: the update screen (its start text, what
// it shows for the controller, the Android call), the scrolling content and
// the background that covers the canvas.
#include "launcher/update_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "base/files.h"
#include "engine/core/time.h"
#include "engine/platform/android_bridge.h"
#include "engine/scene/scene_format.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "launcher/background_adapter.h"
#include "launcher/launcher_scene.h"
#include "launcher/message_box.h"
#include "launcher/scroll_content.h"
#include "launcher/updater.h"
#include "launcher/versions.h"
#include "shell/app_setup.h"
#include "tests/engine/engine_fixture.h"
#include "tools/publish/versions_builder.h"

namespace rovane::launcher {

namespace {

using engine::SceneObject;
using launcher::BackgroundAdapter;
using launcher::ScrollContent;
using launcher::Updater;
using launcher::UpdateScreen;
using launcher::Versions;
using tools::VersionsBuilder;

// Sets the size alone. Position and scale keep their defaults, which is what lets the tests
// compare with a position of 0 and a scale of 1.
engine::RectTransform* Rect(SceneObject* object, float width, float height) {
    auto* rect = object->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {width, height};
    return rect;
}

// Builds a scroll view by hand. The two pointers refer to the latest build, so a test that builds
// several times reads the newest content.
class ScrollContentTest : public rovane::engine::test::EngineTest {
  protected:
    // A scroll view with a viewport of `viewportHeight` and content of `contentHeight`.
    ScrollContent* Build(float contentHeight, float viewportHeight, float speed, bool ownViewport = true) {
        SceneObject* view = SceneObject::Create("Notice");
        Rect(view, 600, viewportHeight);
        scrollRect = view->AddComponent<engine::ScrollRect>();
        SceneObject* viewport = SceneObject::Create("Viewport", view);
        auto* viewportRect = Rect(viewport, 600, viewportHeight);
        // When left unset, the height has to come from the scroll view itself, which is built just
        // as tall as the viewport object.
        if (ownViewport) scrollRect->viewport = viewportRect;
        content = Rect(SceneObject::Create("Content", viewport), 600, contentHeight);
        scrollRect->content = content;
        auto* scroller = view->AddComponent<ScrollContent>();
        scroller->scroll = scrollRect;
        scroller->speed = speed;
        return scroller;
    }

    engine::ScrollRect* scrollRect = nullptr;
    engine::RectTransform* content = nullptr;
};

TEST_F(ScrollContentTest, MovesUpAtItsSpeedUntilTheBottomEdgesMeetThenStays) {
    Build(600, 200, 40);
    // One frame passes before the starting position is read, so the loop compares positions from a
    // scroller that has already been through a frame.
    Frame(0.25);
    float previous = content->anchoredPosition.y;
    int moving = 0;
    // The way is 600 - 200 = 400 units, and 40 x 0.25 = 10 per frame, so about 40 frames move.
    // Twice as many are run to show the stop as well.
    for (int i = 0; i < 80; ++i) {
        Frame(0.25);
        const float now = content->anchoredPosition.y;
        if (now > previous) {
            // Each move is speed x the frame's duration.
            EXPECT_FLOAT_EQ(now - previous, 40 * engine::Time::deltaTime());
            ++moving;
        }
        previous = now;
    }
    // 400 units at 10 per frame; it stops once it is no longer below 400.
    EXPECT_GE(content->anchoredPosition.y, 400.0f);
    // The last move may pass the end, but by less than one step of 10.
    EXPECT_LT(content->anchoredPosition.y, 410.0f);
    // One frame of slack either way, as a move made before the loop isn't counted.
    EXPECT_GE(moving, 39);
    EXPECT_LE(moving, 41);
    const float resting = content->anchoredPosition.y;
    for (int i = 0; i < 10; ++i) Frame(0.25);
    // Compared exactly, since at rest the position must not be written with even a slightly
    // different value.
    EXPECT_EQ(content->anchoredPosition.y, resting);
}

TEST_F(ScrollContentTest, StaysPutWhenThereIsNothingToScroll) {
    struct Case {
        const char* name;
        float contentHeight, viewportHeight, speed;
        bool ownViewport;
    };
    const Case cases[] = {
        {"content shorter than its viewport", 100, 200, 40, true},
        {"content exactly as tall", 200, 200, 40, true},
        {"no speed set", 600, 200, 0, true},
        {"shorter than the scroll view itself (no viewport set)", 100, 200, 40, false},
    };
    // Earlier cases stay in the scene, but the check reads the content of the case just built.
    for (const Case& c : cases) {
        Build(c.contentHeight, c.viewportHeight, c.speed, c.ownViewport);
        // At speed 40 a wrong start would carry the content far from 0 within these frames.
        for (int i = 0; i < 20; ++i) Frame(0.25);
        EXPECT_EQ(content->anchoredPosition.y, 0.0f) << c.name;
    }
}

TEST_F(ScrollContentTest, WithoutAScrollViewOrContentNothingHappens) {
    ScrollContent* scroller = Build(600, 200, 40);
    // Cleared before the first frame, so the scroller meets the missing link from its very start.
    scroller->scroll = nullptr;
    Frame(0.25);
    Frame(0.25);
    EXPECT_EQ(content->anchoredPosition.y, 0.0f);
    // The scroll view is put back first, so that the second half tests the missing content alone.
    // The fixture's own pointer still reaches the content to read its position.
    scroller->scroll = scrollRect;
    scrollRect->content = nullptr;
    Frame(0.25);
    EXPECT_EQ(content->anchoredPosition.y, 0.0f);
}

TEST_F(ScrollContentTest, StoredFieldsAreReadFromAScene) {
    // Registered before the read, because the document names its components by type text.
    ScrollContent::RegisterType();
    const nlohmann::json document = nlohmann::json::parse(R"({"objects":[
        {"id":1,"name":"Notice","components":[{"type":"RectTransform","fields":{"sizeDelta":{"x":600,"y":100}}},
            {"type":"ScrollRect","fields":{"content":{"ref":2,"component":"RectTransform"}}},
            {"type":"ScrollContent","fields":{"scroll":{"ref":1,"component":"ScrollRect"},"speed":12.5}}]},
        {"id":2,"name":"Content","parent":1,"components":[{"type":"RectTransform","fields":{"sizeDelta":{"x":600,"y":300}}}]}]})");
    engine::SceneFormat::Read(document);
    auto* scroller = engine::FindObjectOfType<ScrollContent>();
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->speed, 12.5f);
    ASSERT_NE(scroller->scroll.Get(), nullptr);
    // The reference leads back to the object that holds the scroller, while the one to the content
    // points to an object listed later in the document.
    EXPECT_EQ(scroller->scroll.Get()->sceneObject()->name, "Notice");
    Frame(0.25);
    Frame(0.25);
    // Content of 300 in a view of 100 leaves room to move, so this shows that the loaded
    // references and speed really drive the scrolling. The exact distance is left to the test
    // above.
    EXPECT_GT(scroller->scroll.Get()->content.Get()->anchoredPosition.y, 0.0f);
}

// Puts a panel between canvas and background, so the scaler has to be found further up than the
// direct parent.
class BackgroundAdapterTest : public rovane::engine::test::EngineTest {
  protected:
    // A canvas of the given size with a scaler, and a background below it.
    BackgroundAdapter* Build(engine::Vector2 canvasSize, engine::Vector2 reference) {
        canvas = SceneObject::Create("Canvas");
        canvasRect = Rect(canvas, canvasSize.x, canvasSize.y);
        canvas->AddComponent<engine::CanvasScaler>()->referenceResolution = reference;
        SceneObject* panel = SceneObject::Create("Panel", canvas);
        Rect(panel, 100, 100);
        SceneObject* background = SceneObject::Create("Background", panel);
        backgroundRect = Rect(background, reference.x, reference.y);
        return background->AddComponent<BackgroundAdapter>();
    }

    SceneObject* canvas = nullptr;
    engine::RectTransform* canvasRect = nullptr;
    engine::RectTransform* backgroundRect = nullptr;
};

TEST_F(BackgroundAdapterTest, ScalesByTheLargerRatioOfCanvasToReference) {
    struct Case {
        engine::Vector2 canvas;
        engine::Vector2 reference;
        float scale;
    };
    // For 1000 x 1000 the ratios are 1000 / 1280 = 0.78 and 1000 / 720 = 1.39. The larger one
    // makes a 1280 x 720 background about 1778 x 1000, which covers the canvas; the smaller would
    // leave strips bare.
    const Case cases[] = {
        {{2560, 720}, {1280, 720}, 2.0f},  // twice the reference width, equal height
        {{1280, 1440}, {1280, 720}, 2.0f}, {{1920, 1080}, {1280, 720}, 1.5f},
        {{640, 360}, {1280, 720}, 0.5f},   {{1000, 1000}, {1280, 720}, 1000.0f / 720.0f},
        {{1280, 720}, {1280, 720}, 1.0f},
    };
    for (const Case& c : cases) {
        Build(c.canvas, c.reference);
        // No direct start call here: a normal frame alone must bring the scale up to date.
        Frame();
        EXPECT_FLOAT_EQ(backgroundRect->localScale.x, c.scale) << c.canvas.x << "x" << c.canvas.y;
        EXPECT_FLOAT_EQ(backgroundRect->localScale.y, c.scale);
        EXPECT_FLOAT_EQ(backgroundRect->localScale.z, c.scale);
        // Takes the old canvas away before the next case creates another with the same name.
        engine::Object::Destroy(canvas);
    }
}

TEST_F(BackgroundAdapterTest, OnStartRecomputesAtOnceAndFramesFollowTheCanvas) {
    BackgroundAdapter* adapter = Build({2560, 720}, {1280, 720});
    // Called before any frame has run, so the scale checked next comes from this call.
    adapter->OnStart();
    EXPECT_FLOAT_EQ(backgroundRect->localScale.x, 2.0f);
    // The scaler found on the ancestor is kept.
    ASSERT_NE(adapter->scaler(), nullptr);
    EXPECT_EQ(adapter->scaler()->sceneObject(), canvas);

    // Resizing the canvas has no effect by itself; the next frame picks it up as 3840 / 1280 = 3.
    canvasRect->sizeDelta = {3840, 720};
    EXPECT_FLOAT_EQ(backgroundRect->localScale.x, 2.0f);
    Frame();
    EXPECT_FLOAT_EQ(backgroundRect->localScale.x, 3.0f);
}

// The search for a scaler has to begin at the object itself, since this one has no parent. Its own
// rectangle then serves as both the measured canvas and the scaled background, giving 2560 / 1280
// = 2.
TEST_F(BackgroundAdapterTest, ScalerOnItsOwnObjectIsUsed) {
    SceneObject* root = SceneObject::Create("Canvas");
    auto* rect = Rect(root, 2560, 720);
    root->AddComponent<engine::CanvasScaler>()->referenceResolution = {1280, 720};
    root->AddComponent<BackgroundAdapter>()->OnStart();
    EXPECT_FLOAT_EQ(rect->localScale.x, 2.0f);
}

TEST_F(BackgroundAdapterTest, NothingChangesWithoutAScalerOrRectangles) {
    // Each row takes away one of the three things the scaling needs and leaves the other two in
    // place.
    struct Case {
        const char* name;
        bool scaler, canvasRect, ownRect;
    };
    const Case cases[] = {
        {"no scaler anywhere", false, true, true},
        {"scaler without a rectangle", true, false, true},
        {"own object without a rectangle", true, true, false},
    };
    for (const Case& c : cases) {
        SceneObject* root = SceneObject::Create("Canvas");
        // The width is twice the reference, so a scale applied in spite of the missing part would
        // show up as 2.
        if (c.canvasRect) Rect(root, 2560, 720);
        if (c.scaler) root->AddComponent<engine::CanvasScaler>()->referenceResolution = {1280, 720};
        SceneObject* background = SceneObject::Create("Background", root);
        engine::RectTransform* own = c.ownRect ? Rect(background, 10, 10) : nullptr;
        background->AddComponent<BackgroundAdapter>()->OnStart();
        Frame();
        if (own != nullptr) {
            // The rectangle is absent in the last case, where getting through the start and the
            // frame without a crash is part of the test.
            EXPECT_EQ(own->localScale, (engine::Vector3{1, 1, 1})) << c.name;
        }
        if (c.canvasRect) {
            // The canvas must not be scaled in place of the background either.
            EXPECT_EQ(root->GetComponent<engine::RectTransform>()->localScale, (engine::Vector3{1, 1, 1}))
                << c.name;
        }
        engine::Object::Destroy(root);
    }
}

// Holds the pieces for testing the screen apart from the launcher scene. The base fixture supplies
// the engine and the temporary data folder.
class UpdateScreenTest : public rovane::engine::test::EngineTest {
  protected:
    UpdateScreenTest() { shell::AppSetup::RegisterTypes(); }
    // Recorded Android calls are cleared so that they don't count in a later test. The engine is
    // still there, as the base fixture is torn down after this.
    ~UpdateScreenTest() override { engine->androidBridge().ClearCalls(); }

    // A controller that the screen can find but that does not run its check.
    Updater* AddIdleUpdater() {
        auto* updater = SceneObject::Create("Updater")->AddComponent<Updater>();
        // Disabled, the controller does no work of its own, so what the screen shows comes from
        // the calls a test makes.
        updater->SetEnabled(false);
        return updater;
    }

    // The launcher's screen: a message label, a progress bar, a version label and the start button.
    UpdateScreen* BuildScreen() {
        // The widgets are children of the screen's object, so destroying that object removes the
        // whole screen.
        SceneObject* root = SceneObject::Create("UpdateScreen");
        auto* screen = root->AddComponent<UpdateScreen>();
        screen->progressText = SceneObject::Create("Message", root)->AddComponent<engine::Text>();
        screen->progressBar = SceneObject::Create("Progress", root)->AddComponent<engine::Slider>();
        screen->version = SceneObject::Create("Version", root)->AddComponent<engine::Text>();
        screen->buttonStart = SceneObject::Create("Start", root)->AddComponent<engine::Button>();
        return screen;
    }
};

TEST_F(UpdateScreenTest, StartTextNamesTheAppVersionAndTheDataFoldersVersionFile) {
    struct Case {
        const char* name;
        // The marker -1 also happens to be the number the label shows when no file is found, hence
        // "res-1" in the expected texts.
        int32_t topVersion;   // -1: no "ver" directly in the persistent data folder
        int32_t saveVersion;  // -1: none in its "DLC/" save folder either
        const char* text;
    };
    const Case cases[] = {
        {"no ver at all", -1, -1, "Version: v2.3.4 res-1"},
        {"only the save folder's ver, which does not count", -1, 9, "Version: v2.3.4 res-1"},
        {"a ver in the persistent data folder", 7, -1, "Version: v2.3.4 res7"},
        {"both: the top one wins", 3, 9, "Version: v2.3.4 res3"},
    };
    engine->application().version = "2.3.4";
    for (const Case& c : cases) {
        const std::string top = folder.Path() + "/ver";
        const std::string save = folder.Path() + "/DLC/ver";
        // The data folder is shared by the cases, so files left by the previous one are removed
        // first; otherwise an old "ver" would decide the text.
        std::filesystem::remove(top);
        std::filesystem::remove_all(folder.Path() + "/DLC");
        // Built with an empty file list, as the version number is what matters here.
        if (c.topVersion >= 0) VersionsBuilder::Build(folder.Path(), {}, c.topVersion);
        if (c.saveVersion >= 0) {
            // The save folder was removed above and has to exist again before the builder is
            // pointed at it.
            base::CreateDirectories(folder.Path() + "/DLC");
            VersionsBuilder::Build(folder.Path() + "/DLC", {}, c.saveVersion);
        }
        UpdateScreen* screen = BuildScreen();
        Frame();
        EXPECT_EQ(screen->version.Get()->text, c.text) << c.name;
        engine::Object::Destroy(screen->sceneObject());
        // Lets the destruction take effect before the next case builds its own screen.
        Frame();
    }
}

TEST_F(UpdateScreenTest, WithoutAVersionLabelItStillListensToTheController) {
    Updater* updater = AddIdleUpdater();
    UpdateScreen* screen = BuildScreen();
    // Removed before the screen's first frame, so its start meets a label that is gone.
    // Registering with the controller must not depend on writing the start text.
    engine::Object::Destroy(screen->version.Get()->sceneObject());
    Frame();
    EXPECT_EQ(updater->listener(), screen);
}

TEST_F(UpdateScreenTest, ShowsWhatTheControllerReports) {
    Updater* updater = AddIdleUpdater();
    UpdateScreen* screen = BuildScreen();
    Frame();
    // Checked with ASSERT, since without the listener none of the reports below could reach the
    // widgets.
    ASSERT_EQ(updater->listener(), screen);

    updater->OnMessage("Obtaining version information...");
    EXPECT_EQ(screen->progressText.Get()->text, "Obtaining version information...");
    updater->OnProgress(0.25f);
    EXPECT_FLOAT_EQ(screen->progressBar.Get()->value(), 0.25f);
    updater->OnVersion("Version: v1.0.0res2");
    EXPECT_EQ(screen->version.Get()->text, "Version: v1.0.0res2");
    // The object is fetched while the button is still shown, and its own active flag is read,
    // which stays readable after it is hidden.
    SceneObject* start = screen->buttonStart.Get()->sceneObject();
    updater->OnStart();
    EXPECT_FALSE(start->activeSelf());
    // Clearing must bring back the button that the start has just hidden, so that the player can
    // start again.
    updater->OnClear();
    EXPECT_TRUE(start->activeSelf());
}

TEST_F(UpdateScreenTest, InTheLauncherSceneTheStartButtonHidesOnceTheCheckRuns) {
    // The controller's first frame comes before the screen's and starts the
    // check before the screen listens.
    launcher::LauncherSettings settings = launcher::LauncherScene::Defaults();
    // A loopback address on which no server is started, so the check can begin without depending
    // on a real one.
    settings.baseURL = "http://127.0.0.1:1/DLC/";
    // The scene is registered with these settings before it is loaded by name.
    launcher::LauncherScene::Register(*engine, settings);
    engine->sceneManager().LoadScene(launcher::LauncherScene::NAME);
    auto* screen = engine::FindObjectOfType<UpdateScreen>();
    ASSERT_NE(screen, nullptr);
    Frame();
    auto* updater = engine::FindObjectOfType<Updater>();
    ASSERT_NE(updater, nullptr);
    EXPECT_EQ(updater->listener(), screen);
    // The check has already left its waiting step by the end of this one frame. The hidden button
    // below therefore shows that the screen catches up with a start it was too late to be told
    // about.
    EXPECT_NE(updater->step(), launcher::Step::Wait);
    EXPECT_FALSE(screen->buttonStart.Get()->sceneObject()->activeSelf());
    // Dialogs are reached through static calls and not through the fixture, so they are cleared by
    // hand.
    launcher::MessageBox::Dispose();
}

TEST_F(UpdateScreenTest, DestroyedScreenIsNoLongerTheListener) {
    Updater* updater = AddIdleUpdater();
    UpdateScreen* screen = BuildScreen();
    Frame();
    ASSERT_EQ(updater->listener(), screen);
    engine::Object::Destroy(screen->sceneObject());
    Frame();
    // The controller outlives the screen, so the screen has to sign off when it is destroyed; a
    // kept pointer would dangle and the message below would go through it.
    EXPECT_EQ(updater->listener(), nullptr);
    updater->OnMessage("nobody listens");  // must not reach the destroyed screen
}

TEST_F(UpdateScreenTest, ConversationsGoThroughTheAndroidBridgeAsJsonTextOrNull) {
    UpdateScreen* screen = BuildScreen();
    // The click passes no conversations, which must arrive as a null argument, like the null map
    // further down.
    screen->serverClick();
    const std::map<std::string, int> options = {{"room", 3}, {"unread", 0}};
    screen->showConversations(&options);
    const std::map<std::string, int>* none = nullptr;
    screen->showConversations(none);

    const auto calls = engine->androidBridge().Calls();
    // Three calls are expected, in the order made. ASSERT guards the indexing that follows, as it
    // does for each call's arguments.
    ASSERT_EQ(calls.size(), 3u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.className, engine::AndroidBridge::PLAYER_ACTIVITY_CLASS);
        EXPECT_EQ(call.methodName, "freeChatConversations");
        ASSERT_EQ(call.args.size(), 1u);
    }
    EXPECT_EQ(calls[0].args[0], std::nullopt);
    // The text can be compared exactly because a std::map keeps its keys sorted, putting "room"
    // before "unread". The zero count is sent too and not dropped.
    EXPECT_EQ(calls[1].args[0], std::optional<std::string>(R"({"room":3,"unread":0})"));
    EXPECT_EQ(calls[2].args[0], std::nullopt);
}

TEST_F(UpdateScreenTest, StoredFieldsAreReadFromAScene) {
    const nlohmann::json document = nlohmann::json::parse(R"({"objects":[
        {"id":1,"name":"UpdateScreen","components":[{"type":"UpdateScreen","fields":{
            "buttonStart":{"ref":2,"component":"Button"},"progressBar":{"ref":3,"component":"Slider"},
            "progressText":{"ref":4,"component":"Text"},"version":{"ref":5,"component":"Text"}}}]},
        {"id":2,"name":"Start","parent":1,"components":[{"type":"Button"}]},
        {"id":3,"name":"Progress","parent":1,"components":[{"type":"Slider"}]},
        {"id":4,"name":"Message","parent":1,"components":[{"type":"Text"}]},
        {"id":5,"name":"Version","parent":1,"components":[{"type":"Text"}]}]})");
    // The fixture's constructor has already registered the component types named in the document.
    engine::SceneFormat::Read(document);
    auto* screen = engine::FindObjectOfType<UpdateScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->buttonStart.Get()->sceneObject()->name, "Start");
    EXPECT_EQ(screen->progressBar.Get()->sceneObject()->name, "Progress");
    // Message and version are both Text components, so the type alone wouldn't reveal swapped
    // references; the object names do.
    EXPECT_EQ(screen->progressText.Get()->sceneObject()->name, "Message");
    EXPECT_EQ(screen->version.Get()->sceneObject()->name, "Version");
}

}  // namespace

}  // namespace rovane::launcher
