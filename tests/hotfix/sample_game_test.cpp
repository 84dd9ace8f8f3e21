// The sample game as the shell starts it: its script behaviour moves a runner
// each frame and logs once when the runner reaches the goal's trigger.
#include <gtest/gtest.h>

#include "engine/box_collider.h"
#include "engine/transform.h"
#include "tests/hotfix/hotfix_fixture.h"

namespace {

class SampleGameTest : public hotfix_test::HotfixTest {
protected:
    size_t Arrivals() { return EntriesStartingWith("[Rovane] HotUpdateScripts: Runner reached Goal\n").size(); }
    void Play(double seconds) {
        for (double played = 0; played < seconds; played += 0.02) {
            clock->Advance(0.02);
            engine.RunFrame();
        }
    }
};

TEST_F(SampleGameTest, TheRunnerMovesEachFrameAndLogsOnceWhenItReachesTheGoal) {
    PrepareDevelopmentMode();
    init->Load();
    engine::SceneObject* runner = engine::SceneObject::Find("Runner");
    ASSERT_NE(runner, nullptr);
    ASSERT_NE(engine::SceneObject::Find("Goal")->GetComponent<engine::BoxCollider>(), nullptr);
    const float start = runner->transform()->position().x;
    Play(0.5);
    EXPECT_GT(runner->transform()->position().x, start);
    EXPECT_EQ(Arrivals(), 0u);
    Play(1.0);  // 2 units a second from -3: touching from -1 on
    EXPECT_EQ(Arrivals(), 1u);
    const float stopped = runner->transform()->position().x;
    Play(1.0);
    EXPECT_EQ(Arrivals(), 1u);
    EXPECT_FLOAT_EQ(runner->transform()->position().x, stopped);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SampleGameTest, AGoalInTheSceneIsTheOneTheRunnerHeadsFor) {
    PrepareDevelopmentMode();
    engine::SceneObject* goal = engine::SceneObject::Create("Goal");
    goal->AddComponent<engine::BoxCollider>()->isTrigger = true;
    goal->transform()->SetPosition({2, 0, 0});
    init->Load();
    Play(1.5);
    EXPECT_EQ(Arrivals(), 0u);  // the goal is further away now
    Play(1.5);
    EXPECT_EQ(Arrivals(), 1u);
}

}  // namespace
