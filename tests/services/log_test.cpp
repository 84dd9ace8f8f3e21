/*
 * Checks that a write through Log reaches the base log as one entry, with the level of the
 * operation and its prefix before the text. A table of small functions covers null, text, numbers
 * and bool, each run against its own base::CapturedLog. Exceptions are tested apart, passed
 * directly and as std::exception_ptr, and both ways must give the message alone.
 */
#include "services/log.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "base/log.h"

namespace rovane::services {

namespace {

using services::Log;

struct LogCase {
    const char* name;
    std::function<void()> write;
    base::LogLevel level;
    std::string text;
};

TEST(LogTest, EachOperationWritesOnePrefixedEntryAtItsLevel) {
    // Null, typed or not, leaves just the prefix with its trailing space, and true is written as
    // "True".
    const LogCase cases[] = {
        {"print none", [] { Log::Print(nullptr); }, base::LogLevel::Info, "[Rovane] "},
        {"print text", [] { Log::Print("ready"); }, base::LogLevel::Info, "[Rovane] ready"},
        {"print null text", [] { Log::Print(static_cast<const char*>(nullptr)); }, base::LogLevel::Info,
         "[Rovane] "},
        {"print int", [] { Log::Print(-5); }, base::LogLevel::Info, "[Rovane] -5"},
        {"print bool", [] { Log::Print(true); }, base::LogLevel::Info, "[Rovane] True"},
        {"print float", [] { Log::Print(0.5f); }, base::LogLevel::Info, "[Rovane] 0.5"},
        {"warning text", [] { Log::PrintWarning(std::string("slow")); }, base::LogLevel::Warning,
         "[Rovane Warnning] slow"},
        {"warning none", [] { Log::PrintWarning(nullptr); }, base::LogLevel::Warning, "[Rovane Warnning] "},
        {"error text", [] { Log::PrintError(std::string_view("bad")); }, base::LogLevel::Error,
         "[Rovane Error] bad"},
        {"error number", [] { Log::PrintError(42u); }, base::LogLevel::Error, "[Rovane Error] 42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the single entry expected below can only come from this
        // write.
        base::CapturedLog log;
        c.write();
        auto entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, c.level);
        EXPECT_EQ(entries[0].text, c.text);
    }
}

TEST(LogTest, ANativeExceptionIsWrittenWithItsFullTextOnOneEntryWithoutItsCppType) {
    base::CapturedLog log;
    // The line break inside the message must not split it into two entries.
    Log::PrintError(std::runtime_error("first line\nsecond line"));
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, base::LogLevel::Error);
    EXPECT_EQ(entries[0].text, "[Rovane Error] first line\nsecond line");
}

TEST(LogTest, CapturedExceptionPointerIsWrittenLikeTheException) {
    base::CapturedLog log;
    std::exception_ptr caught;
    try {
        throw std::invalid_argument("Key length");
    } catch (...) {
        caught = std::current_exception();
    }
    Log::PrintError(caught);
    try {
        // An int is no std::exception and carries no message, so the fixed text "unknown
        // exception" stands in for one.
        throw 7;
    } catch (...) {
        caught = std::current_exception();
    }
    Log::PrintError(caught);
    EXPECT_EQ(log.Lines(base::LogLevel::Error),
              (std::vector<std::string>{"[Rovane Error] Key length", "[Rovane Error] unknown exception"}));
}

}  // namespace

}  // namespace rovane::services
