/*
 * Checks the stack trace that the debugger renders for running script code. The script's log
 * method is redirected to a native function, which takes the trace while the script frames are
 * still active.
 */
#include "script/runtime/debug_service.h"

#include <gtest/gtest.h>

#include "script/runtime/domain.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

// Carries the trace from the redirected call back to StackOfProbe, since the handler is a plain
// function with no other way to return it.
std::string captured;

void CaptureStack(MonoObject*) {
    captured = script::Domain::Current()->Debugger().GetStackTrace();
}

std::string StackOfProbe(bool withSymbols) {
    rovane::test_support::StartScriptRuntime();
    auto domain = script::Domain::Create();
    // Held in a local because the string_view passed below does not own the bytes.
    std::string symbols = rovane::test_support::ReadManaged("ScriptFixtures.dll.mdb");
    domain->LoadAssembly(rovane::test_support::ReadManaged("ScriptFixtures.dll"),
                         withSymbols ? std::optional<std::string_view>(symbols) : std::nullopt);
    domain->RegisterMethodRedirection("Rovane.Engine.Debug::Log",
                                      script::RedirectionHandler::Of(&CaptureStack));
    // Without this, a probe that never logs would return the trace of an earlier run.
    captured.clear();
    domain->Invoke("Fixtures.StackProbe", "Outer");
    return captured;
}

TEST(DebugServiceTest, RendersTheScriptStackWithFilesAndLines) {
    std::string stack = StackOfProbe(true);
    size_t inner = stack.find("at Fixtures.StackProbe:Inner ()");
    size_t outer = stack.find("at Fixtures.StackProbe:Outer ()");
    ASSERT_NE(inner, std::string::npos) << stack;
    ASSERT_NE(outer, std::string::npos) << stack;
    EXPECT_LT(inner, outer);  // innermost first
    // The search starts at the frame's own position, so a match in an earlier frame does not
    // count.
    EXPECT_NE(stack.find("Fixtures.cs:19", inner), std::string::npos) << stack;
    EXPECT_NE(stack.find("Fixtures.cs:14", outer), std::string::npos) << stack;
    EXPECT_EQ(stack.find("wrapper"), std::string::npos) << stack;
}

TEST(DebugServiceTest, WithoutSymbolsFramesHaveNoFiles) {
    std::string stack = StackOfProbe(false);
    // Checked first, as an empty trace would also contain no file names.
    EXPECT_NE(stack.find("at Fixtures.StackProbe:Inner ()"), std::string::npos) << stack;
    EXPECT_EQ(stack.find(".cs:"), std::string::npos) << stack;
}

}  // namespace

}  // namespace rovane::script
