// The console log's writes: a verbose run's plain lines wait for the frame's
// flush (or a line of another level), in their order; every other line, and
// every shown line of a run that is not verbose, reaches the stream at once.
#include "shell/console_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "base/files.h"

namespace rovane::shell {

namespace {

class ConsoleLogTest : public ::testing::Test {
  protected:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    // What reached the file (not what waits in the stream's buffer).
    std::string Written() const { return base::ReadFile(path).value_or(""); }
    static base::LogEntry Info(std::string text) { return {base::LogLevel::Info, std::move(text)}; }
    // No flush falls due while a case runs, however slow the machine.
    static constexpr std::chrono::milliseconds NEVER{std::chrono::hours(1)};

    base::TemporaryFolder folder{"rovane-console-log"};
    std::string path = folder.Path() + "/out.txt";
    std::unique_ptr<std::FILE, Closer> stream{std::fopen(path.c_str(), "w")};
};

TEST_F(ConsoleLogTest, AVerboseRunsPlainLinesGoOutWithTheFlushInTheirOrder) {
    shell::ConsoleLog log(stream.get(), true, NEVER);
    log.Write(Info("File Saved: a, 16384"));
    log.Write(Info("File Saved: a, 8192"));
    EXPECT_EQ(Written(), "");
    log.Flush();
    EXPECT_EQ(Written(), "File Saved: a, 16384\nFile Saved: a, 8192\n");
}

TEST_F(ConsoleLogTest, AWarningGoesOutAtOnceAfterThePlainLinesBeforeIt) {
    shell::ConsoleLog log(stream.get(), true, NEVER);
    log.Write(Info("Start"));
    log.Write({base::LogLevel::Warning, "slow"});
    EXPECT_EQ(Written(), "Start\nwarning: slow\n");
}

TEST_F(ConsoleLogTest, APlainLineLongAfterTheLastFlushGoesOutAtOnce) {
    shell::ConsoleLog log(stream.get(), true, std::chrono::milliseconds(0));
    log.Write(Info("Start"));
    EXPECT_EQ(Written(), "Start\n");
}

TEST_F(ConsoleLogTest, ARunThatIsNotVerboseWritesEachShownLineAtOnce) {
    shell::ConsoleLog log(stream.get(), false, NEVER);
    log.Write(Info("File Saved: a, 16384"));
    log.Write(Info("[Rovane] the game starts"));
    EXPECT_EQ(Written(), "[Rovane] the game starts\n");
}

}  // namespace

}  // namespace rovane::shell
