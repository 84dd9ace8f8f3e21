// The sample game, Coin Run, as the shell starts it: the game scene of each
// edition of the sample content (development mode: the content project's
// files), its binders attaching the game's script classes, the runner
// steered by the player's keys (the right arrow runs, Space jumps for the
// high coins), collecting the level's coins through their triggers and
// stopping once at the goal; the score as the edition's rule counts it, the
// best score kept in the saves; the language switched by the language button.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "engine/input/input.h"
#include "engine/scene/scene_format.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "services/localization/localization.h"
#include "shell/app_setup.h"
#include "tests/script/hotfix/hotfix_fixture.h"

namespace rovane::script {

namespace {

namespace fs = std::filesystem;

struct EditionCase {
    const char* name;
    const char* sources;   // the content projects, later ones over earlier ones
    const char* assembly;  // built into the build tree
    int finalScore;
    int groundScore;  // the three coins on the ground only, collected first to third
};

class SampleGameTest : public script::test::HotfixTest, public ::testing::WithParamInterface<EditionCase> {
  protected:
    void SetUp() override {
        shell::AppSetup::RegisterTypes();
        services::Localization::Reset();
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
        base::WriteFileAtomic(folder / Init::dllPath,
                              *base::ReadFile(std::string(ROVANE_BINARY_DIR) + GetParam().assembly));
        engine::SceneFormat::Read(
            nlohmann::json::parse(*base::ReadFile(folder / "Assets/HotUpdateResources/Scene/Game.scene")));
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
    void Press(engine::KeyCode key, bool down) { engine.input().QueueKey(key, down); }
    // Holds the right arrow from the start and jumps at the seconds `jumps`
    // (the runner is then just before a high coin), for `seconds` in all.
    void Run(double seconds, const std::vector<double>& jumps) {
        Press(engine::KeyCode::RightArrow, true);
        double played = 0;
        for (double jump : jumps) {
            Play(jump - played);
            Press(engine::KeyCode::Space, true);
            Play(0.04);
            Press(engine::KeyCode::Space, false);
            played = jump + 0.04;
        }
        Play(seconds - played);
    }
    float RunnerX() { return engine::SceneObject::Find("Runner")->transform()->position().x; }
    static std::string Label(const char* path) {
        return engine::SceneObject::Find(path)->GetComponent<engine::Text>()->text;
    }
};

TEST_P(SampleGameTest, TheRunnerWaitsForThePlayer) {
    const float start = RunnerX();
    Play(1.0);
    EXPECT_FLOAT_EQ(RunnerX(), start) << "no key, no running";
    Press(engine::KeyCode::LeftArrow, true);
    Play(0.5);
    EXPECT_LT(RunnerX(), start);
    EXPECT_EQ(Lines("Coin Run: Coin"), 0u);
}

TEST_P(SampleGameTest, TheRunnerCollectsTheCoinsAndStopsAtTheGoal) {
    const float start = RunnerX();
    Run(0.5, {});
    EXPECT_GT(RunnerX(), start);
    EXPECT_EQ(Lines("Coin Run: HUD on GameCanvas"), 1u);
    EXPECT_EQ(Lines("Coin Run: level Meadow, 5 coins for Runner"), 1u);
    EXPECT_EQ(Lines("Coin Run: best score 0"), 1u);
    Run(4.0, {0.75 - 0.5, 1.75 - 0.5});
    EXPECT_EQ(Lines("Coin Run: Coin"), 5u);
    const std::string score = std::to_string(GetParam().finalScore);
    EXPECT_EQ(Lines("HotUpdateScripts: Runner reached Goal with score " + score), 1u);
    const float stopped = RunnerX();
    Play(1.0);
    EXPECT_FLOAT_EQ(RunnerX(), stopped) << "the run is over at the goal";
    EXPECT_EQ(Lines("HotUpdateScripts: Runner reached Goal"), 1u);
    EXPECT_EQ(engine::SceneObject::Find("Coin1"), nullptr) << "collected coins are gone";
    // The best score is saved and shown.
    EXPECT_EQ(engine.playerPrefs().GetInt("coinrun.best"), GetParam().finalScore);
    EXPECT_EQ(Lines("Coin Run: a new best score, " + score + ", saved"), 1u);
    EXPECT_EQ(Label("GameCanvas/Best"), "Best " + score);
    EXPECT_EQ(Label("GameCanvas/Finish"), "Goal! Score " + score + " - R: run again");
    EXPECT_TRUE(Errors().empty()) << Errors().front();

    // R after the goal: the coins back, the score 0, the runner at the start; the best stays.
    engine::SceneObject* finishLine = engine::SceneObject::Find("GameCanvas/Finish");
    ASSERT_NE(finishLine, nullptr);
    Press(engine::KeyCode::RightArrow, false);
    Press(engine::KeyCode::R, true);
    Play(0.1);
    Press(engine::KeyCode::R, false);
    EXPECT_EQ(Lines("Coin Run: the run starts again"), 1u);
    EXPECT_NE(engine::SceneObject::Find("Coin1"), nullptr);
    EXPECT_FLOAT_EQ(RunnerX(), start);
    EXPECT_EQ(Label("GameCanvas/Score"), "Score 0");
    EXPECT_EQ(Label("GameCanvas/Best"), "Best " + score);
    EXPECT_FALSE(finishLine->activeSelf());
    Run(4.5, {0.75, 1.75});
    EXPECT_EQ(Lines("HotUpdateScripts: Runner reached Goal with score " + score), 2u)
        << "a second run, as good";
}

TEST_P(SampleGameTest, WithoutJumpsTheHighCoinsStayInTheAir) {
    Run(4.0, {});
    EXPECT_EQ(Lines("Coin Run: Coin"), 3u);
    EXPECT_NE(engine::SceneObject::Find("Coin2"), nullptr) << "the first high coin";
    EXPECT_EQ(
        Lines("HotUpdateScripts: Runner reached Goal with score " + std::to_string(GetParam().groundScore)),
        1u);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_P(SampleGameTest, TheLanguageButtonSwitchesTheTexts) {
    Play(1.0);
    EXPECT_EQ(Label("GameCanvas/Score").rfind("Score ", 0), 0u) << Label("GameCanvas/Score");
    EXPECT_TRUE(
        engine::SceneObject::Find("GameCanvas/LanguageButton")->GetComponent<engine::Button>()->Click());
    Play(0.1);
    EXPECT_EQ(Lines("Coin Run: language zh-cn"), 1u);
    EXPECT_EQ(services::Localization::CurrentLanguage(), "zh-cn");
    Play(0.2);  // localised texts refresh after 100 ms
    EXPECT_EQ(Label("GameCanvas/Score").rfind("得分 ", 0), 0u) << Label("GameCanvas/Score");
    EXPECT_EQ(Label("GameCanvas/Title").rfind("Rovane 演示", 0), 0u) << Label("GameCanvas/Title");
}

INSTANTIATE_TEST_SUITE_P(
    Editions, SampleGameTest,
    ::testing::Values(EditionCase{"First", "project", "/managed/HotUpdateScripts.dll", 50, 30},
                      EditionCase{"Second", "project,v2", "/samples/v2/HotUpdateScripts.dll", 90, 70}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace rovane::script
