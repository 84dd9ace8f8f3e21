// Frame statistics: the published figure per second of physics steps, in
// 32-bit float arithmetic, driven by real physics steps of the engine.
#include "services/game_stats.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/files.h"
#include "engine/core/engine.h"
#include "engine/net/reachability_probe.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace rovane::services {

namespace {

using services::GameStats;

class GameStatsTest : public ::testing::Test {
  protected:
    GameStatsTest() {
        engine::EngineOptions options;
        options.clock = clock;
        options.persistentDataPath = folder.Path();
        options.reachability = std::make_shared<engine::FixedReachabilityProbe>();
        options.poolThreads = 1;
        engine = std::make_unique<engine::Engine>(std::move(options));
        GameStats::fps = 0;
    }
    ~GameStatsTest() override { GameStats::fps = 0; }

    // One frame that holds exactly one physics step of `step` seconds.
    void Step(float step) {
        clock->Advance(static_cast<double>(step));
        engine->RunFrame();
    }

    base::TemporaryFolder folder{"rovane-game-stats-test"};
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>(5.0);
    std::unique_ptr<engine::Engine> engine;
};

TEST_F(GameStatsTest, PublishesTheStepCountOfEachSecondInFloatArithmetic) {
    struct Case {
        float step;
        int expected;
    };
    const Case cases[] = {{0.02f, 51}, {1.0f / 60, 61}, {0.3f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        GameStats::fps = 0;
        auto* stats = engine::SceneObject::Create("Stats")->AddComponent<GameStats>();
        engine->fixedDeltaTime = c.step;
        engine->RunFrame();  // no time passes: the behaviour starts, no step runs
        ASSERT_TRUE(stats->IsStarted());

        for (int step = 1; step < c.expected; ++step) {
            Step(c.step);
            ASSERT_EQ(GameStats::fps, 0.0f) << "published early, at step " << step;
        }
        Step(c.step);
        EXPECT_EQ(GameStats::fps, static_cast<float>(c.expected));

        // The timer restarts at exactly 1: the next second takes as many steps
        // (an overshoot carried over would make it shorter).
        GameStats::fps = -1;
        for (int step = 1; step < c.expected; ++step) Step(c.step);
        EXPECT_EQ(GameStats::fps, -1.0f);
        Step(c.step);
        EXPECT_EQ(GameStats::fps, static_cast<float>(c.expected));
        engine::Object::DestroyImmediate(stats->sceneObject());
    }
}

TEST_F(GameStatsTest, CountsPhysicsStepsNotFrames) {
    GameStats::Init();
    engine->fixedDeltaTime = 0.125f;
    engine->RunFrame();
    // Frames of 0.25 s hold two steps each; the eighth step ends the second.
    for (int frame = 1; frame < 4; ++frame) {
        Step(0.25f);
        EXPECT_EQ(GameStats::fps, 0.0f);
    }
    Step(0.25f);
    EXPECT_EQ(GameStats::fps, 8.0f);
}

TEST_F(GameStatsTest, InitCreatesOneSurvivingObject) {
    GameStats::Init();
    engine::SceneObject* object = engine::SceneObject::Find("GameStats");
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->GetComponent<GameStats>(), nullptr);
    EXPECT_TRUE(object->dontDestroyOnLoad());
    GameStats::Init();
    engine->sceneManager().LoadScene("Game", [](engine::Scene&) {});
    GameStats::Init();
    EXPECT_EQ(engine::FindObjectsOfType<GameStats>(true).size(), 1u);
    EXPECT_EQ(engine::SceneObject::Find("GameStats"), object);
}

TEST_F(GameStatsTest, AnObjectNamedGameStatsWithoutTheBehaviourStopsInit) {
    engine::SceneObject::Create("GameStats");
    GameStats::Init();
    EXPECT_TRUE(engine::FindObjectsOfType<GameStats>(true).empty());
    for (int i = 0; i < 120; ++i) Step(0.02f);
    EXPECT_EQ(GameStats::fps, 0.0f);
}

TEST_F(GameStatsTest, AnInactiveObjectNamedGameStatsDoesNotCount) {
    engine::SceneObject::Create("GameStats")->SetActive(false);
    GameStats::Init();
    EXPECT_EQ(engine::FindObjectsOfType<GameStats>(true).size(), 1u);
}

}  // namespace

}  // namespace rovane::services
