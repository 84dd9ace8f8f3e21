// Script state machines driven from native code, and `await` resuming on the
// main thread through the main-thread synchronisation context.
#include "script/hotfix/i_async_state_machine_class_inheritance_adaptor.h"

#include <gtest/gtest.h>

#include "script/api/managed_error.h"
#include "tests/script/hotfix/script_scene_fixture.h"

namespace rovane::script {

namespace {

using script::test::ScriptSceneTest;
using Machine = IAsyncStateMachineClassInheritanceAdaptor::IAsyncStateMachineAdaptor;

class AsyncStateMachineTest : public ScriptSceneTest {};

TEST_F(AsyncStateMachineTest, AnAwaitStartedOnTheMainThreadResumesThereInALaterFrame) {
    Call("Fixtures.Awaiting", "Start");
    EXPECT_EQ(Journal(), "before await");
    Call("Fixtures.Awaiting", "CompleteElsewhere", {int32_t{7}});
    EXPECT_EQ(Journal(), "");  // posted, not run on the completing thread
    Frame();
    EXPECT_EQ(Journal(), "resumed with 7 on the main thread in frame 2");
}

TEST_F(AsyncStateMachineTest, TheAdaptorDrivesAScriptStateMachineByName) {
    script::ScriptObject instance = *Init::appdomain->Instantiate("Fixtures.CountingMachine");
    Machine machine(Init::appdomain, instance);
    machine.MoveNext();
    machine.MoveNext();
    EXPECT_EQ(std::get<int32_t>(instance.Type().GetField(instance, "steps")), 2);
    machine.SetStateMachine(instance);
    EXPECT_EQ(std::get<script::ScriptObject>(instance.Type().GetField(instance, "machine")), instance);
}

TEST_F(AsyncStateMachineTest, AStateMachineWithoutMoveNextIsAnError) {
    Machine machine(Init::appdomain, *Init::appdomain->Instantiate("Fixtures.NoMoveNext"));
    try {
        machine.MoveNext();
        FAIL() << "no exception";
    } catch (const script::ManagedError& error) {
        EXPECT_EQ(error.ClassName(), "MissingMethodException");
    }
    machine.SetStateMachine({});  // a missing SetStateMachine is no error
}

}  // namespace

}  // namespace rovane::script
