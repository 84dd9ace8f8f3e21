// Threads that scripts start themselves: an exception that nothing catches on
// such a thread is logged as the script's exception with its call stack, the
// thread ends, and the process goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/log.h"
#include "script/runtime/script_method.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

class ScriptThreadsTest : public ::testing::Test {
  protected:
    void SetUp() override { domain = rovane::test_support::FixtureDomain("Threads"); }

    bool Run(const char* method, const std::string& message) {
        auto found = script::ScriptMethod::Find(*domain->FindType("Fixtures.Threads"), method, 1);
        return std::get<bool>(found->Invoke({}, {message}));
    }

    // The exception-level entry that mentions `text`; waits (bounded) for it.
    std::string ExceptionEntry(const std::string& text) {
        for (int i = 0; i < 500; ++i) {
            for (const auto& line : log.Lines(base::LogLevel::Exception)) {
                if (line.find(text) != std::string::npos) return line;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    base::CapturedLog log;
    std::shared_ptr<script::Domain> domain;
};

TEST_F(ScriptThreadsTest, AnUncaughtExceptionOnAScriptThreadIsLoggedAndTheProcessGoesOn) {
    struct Case {
        const char* method;
        const char* message;
    };
    const Case cases[] = {{"RunFailingThread", "thread failed"}, {"RunFailingPoolItem", "pool item failed"}};
    int runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_TRUE(Run(c.method, c.message));
        ++runs;
        std::string entry = ExceptionEntry(c.message);
        ASSERT_FALSE(entry.empty());
        EXPECT_NE(entry.find("System.InvalidOperationException: " + std::string(c.message)),
                  std::string::npos)
            << entry;
        EXPECT_NE(entry.find("Fixtures.Threads.Fail"), std::string::npos) << entry;
        EXPECT_EQ(std::get<int32_t>(domain->FindType("Fixtures.Threads")->GetField({}, "after")), runs);
    }
    // Script code still runs, on this thread and on new ones.
    EXPECT_TRUE(Run("RunFailingThread", "once more"));
    EXPECT_FALSE(ExceptionEntry("once more").empty());
    EXPECT_TRUE(log.Lines(base::LogLevel::Error).empty());
}

}  // namespace

}  // namespace rovane::script
