/*
 * Checks how a script's stack overflow is turned into a short report. The first test feeds
 * exception texts to StackOverflowReport::Describe and compares the message and folded stack
 * exactly, so it needs no runtime. The second lets a real script recurse and takes one of two
 * paths by execution mode: catching an exception under the JIT, or watching a child process exit
 * under the interpreter.
 */
#include "script/runtime/stack_overflow_report.h"

#include <gtest/gtest.h>

#include <string>

#include "script/runtime/script_exception.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

// Builds stack text in the layout the cases use, each frame on its own line after "\n  at ". Zero
// repeats give an empty string.
std::string Frames(const std::string& frame, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += "\n  at " + frame;
    return text;
}

TEST(StackOverflowReportTest, NamesTheRecursingMethodsAndFoldsTheirRepeats) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;
        std::string shown;  // the folded stack
    };
    // The trailing space belongs to the frame text and must survive folding, since the expected
    // stacks are built from these same strings.
    const std::string recurse = "Game.Program.Recurse (System.Int32 n) [0x00004] in Program.cs:22 ";
    const std::string ping = "Game.Program.Ping (System.Int32 n) [0x00001] in Program.cs:30 ";
    const std::string pong = "Game.Program.Pong (System.Int32 n) [0x00001] in Program.cs:31 ";
    // One copy of a repeated run is kept and the rest are counted: 500 equal frames give one frame
    // and "499 more times". The Ping and Pong pair repeated 300 times, 600 frames in all, gives
    // both frames and "299 more times". A frame outside the recursion, such as RunGame, stays in
    // the stack but is not named in the message.
    const Case cases[] = {
        {"one method",
         "System.StackOverflowException: The requested operation caused a stack overflow." +
             Frames(recurse, 500) + Frames("Game.Program.RunGame () [0x0000c] in Program.cs:12 ", 1),
         "the script's stack overflowed in Game.Program.Recurse: a recursion that never ends",
         "\n  at " + recurse +
             "\n  ... the same call repeated 499 more times\n  at Game.Program.RunGame () [0x0000c] in "
             "Program.cs:12 "},
        {"two methods round", "System.StackOverflowException: x" + Frames(ping + "\n  at " + pong, 300),
         "the script's stack overflowed in Game.Program.Ping, Game.Program.Pong: a recursion that never ends",
         "\n  at " + ping + "\n  at " + pong + "\n  ... the same 2 calls repeated 299 more times"},
        {"no stack", "System.StackOverflowException: x",
         "the script's stack overflowed in a script method: a recursion that never ends", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto description = script::StackOverflowReport::Describe(c.text);
        EXPECT_EQ(description.message, c.message);
        // The exception's type name stays in front, while its original message is replaced by the
        // new one.
        EXPECT_EQ(description.text, "System.StackOverflowException: " + c.message + c.shown);
    }
}

// Under the JIT the runtime throws the overflow as the script's exception;
// under the interpreter it would end the process, so that case runs in a
// child (the death test) and must end with one line naming the method.
TEST(StackOverflowReportTest, AScriptsOverflowNamesTheMethod) {
    if (rovane::test_support::ModeFromEnvironment() == script::ExecutionMode::Jit) {
        auto domain = rovane::test_support::FixtureDomain("Overflow");
        try {
            domain->Invoke("Fixtures.Recursion", "Overflow");
            // A normal return would mean that the recursion never overflowed.
            FAIL() << "no overflow";
        } catch (const script::ScriptException& error) {
            EXPECT_EQ(error.TypeName(), "System.StackOverflowException");
            EXPECT_EQ(
                error.Message(),
                "the script's stack overflowed in Fixtures.Recursion.Forever: a recursion that never ends");
            EXPECT_NE(std::string(error.what()).find("... the same call repeated"), std::string::npos);
            // The size limit shows that the real stack was folded: thousands of unfolded frames
            // would far exceed 2000 characters.
            EXPECT_LT(std::string(error.what()).size(), 2000u);
        }
        // Ends the JIT path, so that the death test below runs only in the other mode.
        return;
    }
    // In this style the child runs the test binary anew instead of continuing from a bare fork, so
    // it starts its own runtime without inheriting a process whose other threads are gone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement passes only if the child exits with code 1 and its stderr matches the pattern;
    // the prefix set inside shows that the line came from the report.
    EXPECT_EXIT(
        {
            script::StackOverflowReport::SetLinePrefix("test: ");
            auto domain = rovane::test_support::FixtureDomain("Overflow");
            domain->Invoke("Fixtures.Recursion", "Overflow");
        },
        ::testing::ExitedWithCode(1),
        "test: the script's stack overflowed in .*Fixtures.Recursion.Forever.*: a recursion that never ends");
}

}  // namespace

}  // namespace rovane::script
