// Script iterators as engine stepped routines (Behaviour.StartCoroutine and
// IteratorAdapter::Adaptor): what a yield waits for, nesting, stopping.
#include "script/hotfix/iterator_adapter.h"

#include <gtest/gtest.h>

#include "assets/assets.h"
#include "engine/core/time.h"
#include "script/api/managed_error.h"
#include "tests/assets/loader_fixture.h"
#include "tests/script/hotfix/script_scene_fixture.h"

namespace rovane::script {

namespace {

using script::test::ScriptSceneTest;

class IteratorAdapterTest : public ScriptSceneTest {
  protected:
    void SetUp() override {
        ScriptSceneTest::SetUp();
        runner = Object(Call("Fixtures.Components", "AddRunner", {NewObject("Runner")}));
        Journal();
    }

    script::Value OnRunner(const char* method, script::ValueList arguments = {}) {
        auto found = script::ScriptMethod::Find(runner.Type(), method, static_cast<int>(arguments.size()));
        return found->Invoke(runner, arguments);
    }
    script::ScriptObject Begin(const char* routine, script::ValueList arguments = {}) {
        return Object(OnRunner("Begin", {OnRunner(routine, std::move(arguments))}));
    }
    std::unique_ptr<IteratorAdapter::Adaptor> AdaptorOf(const char* type) {
        return std::make_unique<IteratorAdapter::Adaptor>(*Init::appdomain->Instantiate(type),
                                                          Init::appdomain);
    }

    script::ScriptObject runner;
};

TEST_F(IteratorAdapterTest, ARoutineWaitsAFrameGameSecondsAndANestedRoutine) {
    Begin("Steps");
    EXPECT_EQ(Journal(), "begin 1");  // the first step runs at once
    Frame();
    EXPECT_EQ(Journal(), "after null 2");
    clock->Advance(0.3);
    engine.RunFrame();
    EXPECT_EQ(Journal(), "");  // 0.3 of the 0.5 seconds
    clock->Advance(0.3);
    engine.RunFrame();
    // Past the wait; the nested routine takes its first step in the same frame.
    EXPECT_EQ(Journal(), "after wait 0.62|inner 4");
    Frame();
    EXPECT_EQ(Journal(), "inner again 5|after inner 5");
    Frame();
    EXPECT_EQ(Journal(), "");
}

TEST_F(IteratorAdapterTest, ARoutineYieldingAnotherCoroutineWaitsUntilItEnds) {
    auto counting = Begin("Count", {int32_t{2}});
    OnRunner("Begin", {OnRunner("WaitFor", {counting})});
    Frame(3);
    // The counting routine ends in frame 3, before the waiting one is stepped.
    EXPECT_EQ(Journal(), "count 1|count 2|waited 3");
}

TEST_F(IteratorAdapterTest, ARoutineYieldingAnAssetRequestWaitsUntilTheLoadIsDone) {
    const std::string path = "Assets/Res/later.txt";
    assets::test::WriteBundle(folder / "base", "later.bundle", {{path, "TextAsset", "later text"}});
    assets::test::WriteManifestBundle(folder / "base",
                                      assets::test::MakeManifest({{"later.bundle", {}, {path}}}));
    assets::AssetLoader& loader = assets::Assets::Loader();
    loader.runtimeMode = true;
    ASSERT_TRUE(
        assets::test::InitializeFrom(engine, loader, folder / "base/", folder / "update/")->error.empty());
    Journal();
    Begin("LoadLater", {path});
    EXPECT_EQ(Journal(), "asked, done False");
    // The bundle's index is read at the start of the next frame, the asset by
    // the loader's update after it; the routine resumes in the frame after that.
    Frame();
    loader.Update();
    EXPECT_EQ(Journal(), "");
    const int resumed = engine::Time::frameCount() + 1;
    Frame();
    EXPECT_EQ(Journal(), "loaded in frame " + std::to_string(resumed) + ": later text");
    EXPECT_TRUE(log.Lines(base::LogLevel::Exception).empty());
}

TEST_F(IteratorAdapterTest, StoppedOrDroppedRoutinesDisposeTheScriptIterator) {
    auto endless = Begin("Endless");
    Frame(3);
    EXPECT_EQ(Journal(), "");
    OnRunner("Stop", {endless});
    EXPECT_EQ(Journal(), "endless disposed");
    Begin("Endless");
    Frame();
    Call("Fixtures.Components", "Destroy", {runner});
    Frame();
    EXPECT_EQ(Journal(), "endless disposed");
}

TEST_F(IteratorAdapterTest, TheCurrentElementMayBeAnExplicitInterfaceMember) {
    auto adaptor = AdaptorOf("Fixtures.ExplicitCurrent");
    ASSERT_TRUE(adaptor->MoveNext());
    EXPECT_EQ(std::get<std::string>(adaptor->CurrentValue()), "step 1");
    ASSERT_TRUE(adaptor->MoveNext());
    EXPECT_EQ(std::get<std::string>(adaptor->CurrentValue()), "step 2");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(adaptor->Current()));  // a text means: the next frame
    EXPECT_FALSE(adaptor->MoveNext());
}

TEST_F(IteratorAdapterTest, AMoveNextWithoutABoolResultIsAnInvalidCast) {
    auto adaptor = AdaptorOf("Fixtures.WrongMoveNext");
    try {
        adaptor->MoveNext();
        FAIL() << "no exception";
    } catch (const script::ManagedError& error) {
        EXPECT_EQ(error.ClassName(), "InvalidCastException");
    }
    // A type without the members: nothing to step, nothing current, nothing to reset.
    auto plain = AdaptorOf("Fixtures.Plain");
    EXPECT_FALSE(plain->MoveNext());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(plain->CurrentValue()));
    plain->Reset();
    plain->Dispose();
}

TEST_F(IteratorAdapterTest, NoRoutineStartsOnAnInactiveObject) {
    Call("Fixtures.Components", "SetActive", {runner, false});
    EXPECT_TRUE(std::holds_alternative<std::monostate>(OnRunner("Begin", {OnRunner("Steps")})));
    EXPECT_EQ(log.Lines(base::LogLevel::Error).size(), 1u);
}

}  // namespace

}  // namespace rovane::script
