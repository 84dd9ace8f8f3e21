// The built-in launcher scene stores the deployment's download window (8),
// while a Downloader made without a scene keeps its own default (3); a
// caller's settings still win.
#include "launcher/launcher_scene.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/scene/scene_object.h"
#include "launcher/downloader.h"
#include "launcher/message_box.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::launcher {

namespace {

using launcher::Downloader;
using launcher::LauncherScene;
using launcher::LauncherSettings;

class LauncherSceneTest : public rovane::engine::test::EngineTest {
  protected:
    ~LauncherSceneTest() override { launcher::MessageBox::Dispose(); }
};

TEST_F(LauncherSceneTest, StoresTheDeploymentDownloadWindow) {
    struct Case {
        const char* name;
        std::optional<int> maxDownloads;  // absent: the deployment's settings as they are
        int stored;
    };
    const Case cases[] = {{"Deployment", std::nullopt, 8}, {"CallerChoice", 2, 2}};
    for (const Case& c : cases) {
        LauncherSettings settings = LauncherScene::Defaults();
        settings.baseURL = "http://127.0.0.1:1/DLC/";
        if (c.maxDownloads) settings.maxDownloads = *c.maxDownloads;
        // The document is checked apart from the component below, so a failure shows whether the
        // value was lost when stored or when loaded.
        EXPECT_EQ(LauncherScene::Document(settings)["objects"][0]["components"][1]["fields"]["maxDownloads"],
                  c.stored)
            << c.name;

        // The second case registers the same scene name again; it reads 2 after the first case's 8
        // only if the load uses the newest settings.
        LauncherScene::Register(*engine, settings);
        engine->sceneManager().LoadScene(LauncherScene::NAME);
        // No frame is run first: the scene's components must exist, with their fields set, once
        // LoadScene returns.
        auto* downloader = engine::FindObjectOfType<Downloader>();
        ASSERT_NE(downloader, nullptr) << c.name;
        EXPECT_EQ(downloader->maxDownloads, c.stored) << c.name;
        EXPECT_FLOAT_EQ(downloader->sampleTime, 0.5f) << c.name;
    }
}

TEST_F(LauncherSceneTest, StoresTheStallTime) {
    // Two different values cannot both equal the default, so a setting that is ignored fails at
    // least one pass.
    for (float stallTime : {15.0f, 4.5f}) {
        LauncherSettings settings = LauncherScene::Defaults();
        settings.baseURL = "http://127.0.0.1:1/DLC/";
        settings.stallTime = stallTime;
        LauncherScene::Register(*engine, settings);
        engine->sceneManager().LoadScene(LauncherScene::NAME);
        auto* downloader = engine::FindObjectOfType<Downloader>();
        ASSERT_NE(downloader, nullptr);
        EXPECT_FLOAT_EQ(downloader->stallTime, stallTime);
    }
    EXPECT_FLOAT_EQ(LauncherScene::Defaults().stallTime, Downloader::STALL_TIME);
}

TEST_F(LauncherSceneTest, StoresTheRateFloor) {
    LauncherSettings settings = LauncherScene::Defaults();
    EXPECT_FLOAT_EQ(settings.minBytesPerSecond,
                    static_cast<float>(launcher::RateFloor::MIN_BYTES_PER_SECOND));
    EXPECT_FLOAT_EQ(settings.slowTime, static_cast<float>(launcher::RateFloor::SLOW_TIME));
    settings.baseURL = "http://127.0.0.1:1/DLC/";
    settings.minBytesPerSecond = 1000;
    settings.slowTime = 12;
    LauncherScene::Register(*engine, settings);
    engine->sceneManager().LoadScene(LauncherScene::NAME);
    auto* downloader = engine::FindObjectOfType<Downloader>();
    ASSERT_NE(downloader, nullptr);
    EXPECT_FLOAT_EQ(downloader->minBytesPerSecond, 1000);
    EXPECT_FLOAT_EQ(downloader->slowTime, 12);
}

TEST_F(LauncherSceneTest, AComponentWithoutTheSceneKeepsItsOwnWindow) {
    // No launcher scene is loaded here, so no stored field is written over the component's initial
    // value.
    auto* downloader = engine::SceneObject::Create("Updater")->AddComponent<Downloader>();
    EXPECT_EQ(downloader->maxDownloads, 3);
}

}  // namespace

}  // namespace rovane::launcher
