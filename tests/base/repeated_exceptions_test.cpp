// Repeats of one exception text are counted and summarised about once a
// second on a manual clock; other texts, and a text quiet for a second, are
// written in full.
#include "base/repeated_exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rovane::base {

namespace {

using base::RepeatedExceptions;

class RepeatedExceptionsTest : public ::testing::Test {
  protected:
    // Reports `text` at each of `times` (seconds), in order.
    void ReportAt(const std::string& text, const std::vector<double>& times) {
        for (double time : times) {
            now = time;
            filter.Report(text);
        }
    }

    double now = 0;
    std::vector<std::string> lines;
    RepeatedExceptions filter{[this] { return now; },
                              [this](std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(RepeatedExceptionsTest, ARepeatIsCountedAndSummarisedOnceASecond) {
    std::vector<double> frames;
    for (int frame = 0; frame < 180; ++frame) frames.push_back(frame / 60.0);  // 3 s at 60 frames a second
    ReportAt("System.Exception: boom\nat Game.Update in Game.cs:4", frames);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "System.Exception: boom\nat Game.Update in Game.cs:4");
    EXPECT_EQ(lines[1], "(the exception was thrown 60 more times in 1.0 s: System.Exception: boom)");
    EXPECT_EQ(lines[2], "(the exception was thrown 60 more times in 1.0 s: System.Exception: boom)");
    now = 3.1;
    filter.Flush();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "(the exception was thrown 59 more times in 1.1 s: System.Exception: boom)");
}

TEST_F(RepeatedExceptionsTest, WhatIsWrittenInFull) {
    struct Case {
        const char* name;
        std::vector<double> first;   // times of text A
        std::vector<double> second;  // then times of text B
        size_t lines;
    };
    const Case cases[] = {
        {"two texts, each once", {0.0}, {0.1}, 2},
        {"the same text after a quiet second", {0.0, 1.5}, {}, 2},
        {"the same text within a second", {0.0, 0.5}, {}, 1},
        {"another place, the same message", {0.0, 0.1}, {0.2, 0.3}, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        lines.clear();
        filter.Flush();
        lines.clear();
        ReportAt("System.Exception: boom\nat A", test.first);
        ReportAt("System.Exception: boom\nat B", test.second);
        EXPECT_EQ(lines.size(), test.lines);
        now += 10;
        filter.Flush();
    }
}

// A burst that stops is summarised when the next report comes, whatever its text.
TEST_F(RepeatedExceptionsTest, AnEndedBurstIsSummarisedByTheNextReport) {
    ReportAt("E: a", {0.0, 0.1, 0.2});
    ReportAt("E: b", {5.0});
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "E: a", "(the exception was thrown 2 more times in 5.0 s: E: a)", "E: b"}));
}

}  // namespace

}  // namespace rovane::base
