/*
 * Starts the script runtime through the test support and checks the settled state it reports: its
 * execution mode, where its framework comes from, which settings it still takes, and its native
 * call bindings. The framework's location is asked of script code in a fresh domain, so the
 * runtime's own report is compared with what scripts see. The parsing of mode names is checked
 * without a runtime.
 */
#include "script/runtime/runtime.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "script/runtime/domain.h"
#include "script/runtime/script_method.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

// Loads the fixtures into the domain passed in, so the caller needs one that does not hold them
// yet. The empty argument list matches the parameter count of 0 given to Find.
std::string CorlibLocation(script::Domain& domain) {
    domain.LoadAssembly(rovane::test_support::ReadManaged("ScriptFixtures.dll"));
    auto method = script::ScriptMethod::Find(*domain.FindType("Fixtures.Calls"), "CorlibLocation", 0);
    return std::get<std::string>(method->Invoke({}));
}

TEST(RuntimeTest, RunsInTheConfiguredMode) {
    script::Runtime& runtime = rovane::test_support::StartScriptRuntime();
    auto domain = script::Domain::Create();
    std::string corlib = CorlibLocation(*domain);
    EXPECT_EQ(runtime.Mode(), rovane::test_support::ModeFromEnvironment());
    if (runtime.Mode() == script::ExecutionMode::Interpreter) {
        // The framework comes from the images compiled ahead of time at build time.
        EXPECT_TRUE(runtime.FrameworkAheadOfTime());
        EXPECT_EQ(corlib, runtime.ManagedFolder() + "/aot/mscorlib.dll");
    } else {
        EXPECT_FALSE(runtime.FrameworkAheadOfTime());
        // Only the absence of the managed folder is checked here, since the path may otherwise
        // vary; the streamed value shows it on failure.
        EXPECT_EQ(corlib.find(runtime.ManagedFolder()), std::string::npos) << corlib;
    }
}

TEST(RuntimeTest, RefusesOtherSettingsOnceStarted) {
    script::Runtime& runtime = rovane::test_support::StartScriptRuntime();
    script::RuntimeSettings other = runtime.Settings();
    // Flips the mode, so the settings differ from the active ones whichever mode this run uses.
    other.mode = other.mode == script::ExecutionMode::Jit ? script::ExecutionMode::Interpreter
                                                          : script::ExecutionMode::Jit;
    EXPECT_THROW(script::Runtime::Configure(other), std::logic_error);
    EXPECT_NO_THROW(script::Runtime::Configure(runtime.Settings()));
}

TEST(RuntimeTest, InstallsTheEngineCallBindingsOnce) {
    script::Runtime& runtime = rovane::test_support::StartScriptRuntime();
    size_t count = runtime.CallBindingCount();
    // A count above zero keeps the later comparison from passing as 0 == 0.
    ASSERT_GT(count, 0u);
    ASSERT_NE(runtime.FindCallBinding("Rovane.Engine.Debug::Log"), nullptr);
    // Installing the same table again must not add entries, so the count taken before still holds.
    runtime.InstallCallBindings(script::EngineCallBindings());
    EXPECT_EQ(runtime.CallBindingCount(), count);
    EXPECT_EQ(runtime.FindCallBinding("Rovane.Engine.Debug::Nothing"), nullptr);
}

TEST(ExecutionModeTest, ParsesItsNames) {
    EXPECT_EQ(script::ParseExecutionMode("jit"), script::ExecutionMode::Jit);
    EXPECT_EQ(script::ParseExecutionMode("interpreter"), script::ExecutionMode::Interpreter);
    // An unknown name gives an empty optional, not an exception or a default mode.
    EXPECT_EQ(script::ParseExecutionMode("fast"), std::nullopt);
    EXPECT_EQ(script::ModeName(script::ExecutionMode::Jit), "jit");
}

}  // namespace

}  // namespace rovane::script
