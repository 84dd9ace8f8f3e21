// The sample game, Coin Run, as the shell starts it: the game scene of each
// edition of the sample content (development mode: the content project's
// files), its binders attaching the game's script classes, the runner moving
// each frame, collecting the level's coins through their triggers and
// stopping once at the goal; the score as the edition's rule counts it; the
// language switched by the language button a moment after the start.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "assets/assets.h"
#include "engine/scene_format.h"
#include "engine/transform.h"
#include "engine/ui/text.h"
#include "launcher/app_setup.h"
#include "localization/localization.h"
#include "tests/hotfix/hotfix_fixture.h"

namespace {

namespace fs = std::filesystem;

struct EditionCase {
    const char* name;
    const char* sources;   // the content projects, later ones over earlier ones
    const char* assembly;  // built into the build tree
    int finalScore;
};

class SampleGameTest : public hotfix_test::HotfixTest, public ::testing::WithParamInterface<EditionCase> {
protected:
    void SetUp() override {
        Rovane::Core::AppSetup::RegisterTypes();
        Rovane::Core::Localization::Reset();
        PrepareDevelopmentMode();
        // The loader as the launcher leaves it: initialised, the table "Localization.csv"
        // found by its short name through the search paths.
        auto initialised = assets::Assets::Initialize();
        engine.RunFrame();
        ASSERT_TRUE(initialised->IsDone() && initialised->error.empty()) << initialised->error;
        assets::Assets::AddSearchPath("Assets/HotUpdateResources/TextAsset");
        const std::string samples = std::string(ROVANE_SOURCE_DIR) + "/samples/";
        for (std::string source = GetParam().sources; !source.empty();) {
            const size_t comma = source.find(',');
            fs::copy(samples + source.substr(0, comma) + "/Assets", folder / "Assets",
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            source = comma == std::string::npos ? "" : source.substr(comma + 1);
        }
        base::WriteFileAtomic(folder / Init::dllPath, *base::ReadFile(std::string(ROVANE_BINARY_DIR) + GetParam().assembly));
        engine::SceneFormat::Read(nlohmann::json::parse(*base::ReadFile(folder / "Assets/HotUpdateResources/Scene/Game.scene")));
        init->Load();
        ASSERT_TRUE(Init::Inited);
    }

    size_t Lines(const std::string& start) { return EntriesStartingWith("[Rovane] " + start).size(); }
    void Play(double seconds) {
        for (double played = 0; played < seconds; played += 0.02) {
            clock->Advance(0.02);
            engine.RunFrame();
        }
    }
    static std::string Label(const char* path) {
        return engine::SceneObject::Find(path)->GetComponent<engine::Text>()->text;
    }
};

TEST_P(SampleGameTest, TheRunnerCollectsTheCoinsAndStopsAtTheGoal) {
    engine::SceneObject* runner = engine::SceneObject::Find("Runner");
    ASSERT_NE(runner, nullptr);
    const float start = runner->transform()->position().x;
    Play(0.5);
    EXPECT_GT(runner->transform()->position().x, start);
    EXPECT_EQ(Lines("Coin Run: HUD on GameCanvas"), 1u);
    EXPECT_EQ(Lines("Coin Run: level Meadow, 5 coins for Runner"), 1u);
    Play(3.5);
    EXPECT_EQ(Lines("Coin Run: Coin"), 5u);
    EXPECT_EQ(Lines("HotUpdateScripts: Runner reached Goal with score " + std::to_string(GetParam().finalScore)), 1u);
    const float stopped = runner->transform()->position().x;
    Play(1.0);
    EXPECT_FLOAT_EQ(runner->transform()->position().x, stopped);
    EXPECT_EQ(Lines("HotUpdateScripts: Runner reached Goal"), 1u);
    EXPECT_EQ(engine::SceneObject::Find("Coin1"), nullptr) << "collected coins are gone";
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_P(SampleGameTest, TheLanguageButtonSwitchesTheTexts) {
    Play(1.0);
    EXPECT_EQ(Label("GameCanvas/Score").rfind("Score ", 0), 0u) << Label("GameCanvas/Score");
    Play(1.0);  // the player taps the button after 1.5 s
    EXPECT_EQ(Lines("Coin Run: language zh-cn"), 1u);
    EXPECT_EQ(Rovane::Core::Localization::CurrentLanguage(), "zh-cn");
    Play(0.2);  // localised texts refresh after 100 ms
    EXPECT_EQ(Label("GameCanvas/Score").rfind("得分 ", 0), 0u) << Label("GameCanvas/Score");
    EXPECT_EQ(Label("GameCanvas/Title").rfind("Rovane 演示", 0), 0u) << Label("GameCanvas/Title");
}

INSTANTIATE_TEST_SUITE_P(Editions, SampleGameTest,
                         ::testing::Values(EditionCase{"First", "project", "/managed/HotUpdateScripts.dll", 50},
                                           EditionCase{"Second", "project,v2", "/samples/v2/HotUpdateScripts.dll", 90}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
