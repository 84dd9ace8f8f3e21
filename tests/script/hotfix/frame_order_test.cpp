// The engine's frame order as script behaviours see it: a routine's first
// `yield return null` resumes in the next frame wherever it was started, and
// Start comes before a new behaviour's first contact event.
#include <gtest/gtest.h>

#include <string>

#include "tests/script/hotfix/script_scene_fixture.h"

namespace rovane::script {

namespace {

using script::test::ScriptSceneTest;

class FrameOrderTest : public ScriptSceneTest {};

TEST_F(FrameOrderTest, ARoutineResumesOneFrameAfterTheEventThatStartedIt) {
    for (const char* from : {"Start", "Update"}) {
        SCOPED_TRACE(from);
        Call("Fixtures.FrameOrderSetup", "AddRoutine",
             {NewObject(std::string("Runner ") + from), std::string(from)});
        Frame(3);
        EXPECT_EQ(Journal(), std::string(from) + " resumed 1 frame later");
    }
}

TEST_F(FrameOrderTest, StartComesBeforeTheFirstTriggerEvent) {
    Call("Fixtures.FrameOrderSetup", "AddContact", {NewObject("Zone"), NewObject("Mover")});
    Frame(2);
    EXPECT_EQ(Journal(), "Start|TriggerEnter");
}

}  // namespace

}  // namespace rovane::script
