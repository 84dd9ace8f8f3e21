// The frame-rate figure is shared by the main thread (the statistics object
// publishes it, scripts read it) and any script thread (scripts may overwrite
// it): reads and writes from several threads at once see whole figures. The
// thread checker build (scripts/sanitize/tsan.sh) reports any unsynchronised
// access here.
#include <gtest/gtest.h>

#include "script/runtime/script_method.h"
#include "services/game_stats.h"
#include "tests/script/hotfix/hotfix_fixture.h"

namespace rovane::script {

namespace {

using services::GameStats;

class GameStatsThreadsTest : public script::test::HotfixTest {
  protected:
    void SetUp() override {
        PrepareDevelopmentMode();
        init->Load();
        ASSERT_TRUE(Init::Inited);
        Init::appdomain->LoadAssembly(rovane::test_support::ReadManaged("ScriptFixtures.dll"));
    }
    void TearDown() override { GameStats::fps = 0; }

    script::Value Call(const char* method, script::ValueList arguments = {}) {
        auto type = Init::appdomain->FindType("Fixtures.FpsThreads");
        return script::ScriptMethod::Find(*type, method, static_cast<int>(arguments.size()))
            ->Invoke({}, arguments);
    }
};

TEST_F(GameStatsThreadsTest, ScriptThreadsAndTheMainThreadShareTheFigure) {
    Call("Start", {int32_t{4}});
    for (int i = 0; i < 2000; ++i) {
        GameStats::fps = static_cast<float>(i % 1000);
        float seen = GameStats::fps;
        EXPECT_TRUE(seen >= 0 && seen <= 2000 && seen == static_cast<float>(static_cast<int>(seen))) << seen;
        if (i % 100 == 0) engine.RunFrame();  // the statistics object's own steps
    }
    EXPECT_EQ(std::get<int32_t>(Call("Stop")), 0);
    float last = GameStats::fps;
    EXPECT_TRUE(last >= 0 && last <= 2000) << last;
}

}  // namespace

}  // namespace rovane::script
