// The terminal session on a pseudo-terminal: raw input while it lives, the
// settings and the screen restored by the destructor and by a fatal signal.
#include "engine/ui/terminal_session.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <string>

namespace rovane::engine {

namespace {

using engine::TerminalSession;

// The fixture opens a fresh pseudo-terminal for a test: the session runs on the slave, and the
// test plays keyboard and screen on the master. Settings() reads the slave's termios, so a copy
// taken before a session can be compared with one taken after it. Screen() removes what it
// returns, so a later call sees only newer output. Both descriptors stay open until TearDown.
class TerminalSessionTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
    void TearDown() override {
        ::close(master);
        ::close(slave);
    }

    termios Settings() const {
        termios settings{};
        EXPECT_EQ(::tcgetattr(slave, &settings), 0);
        return settings;
    }
    // What the session wrote to the terminal so far.
    std::string Screen() const {
        std::string bytes;
        char buffer[512];
        pollfd ready{master, POLLIN, 0};
        // A timeout of 0 makes poll return at once, so the loop drains what is already waiting and
        // ends instead of blocking in read on a silent terminal.
        while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
            const ssize_t count = ::read(master, buffer, sizeof buffer);
            if (count <= 0) break;
            bytes.append(buffer, static_cast<size_t>(count));
        }
        return bytes;
    }

    int master = -1;
    int slave = -1;
};

TEST_F(TerminalSessionTest, RawWhileOpenRestoredAfter) {
    const termios before = Settings();
    ASSERT_TRUE(before.c_lflag & ICANON);
    {
        TerminalSession session(slave, slave);
        const termios during = Settings();
        EXPECT_FALSE(during.c_lflag & ICANON);
        EXPECT_FALSE(during.c_lflag & ECHO);
        EXPECT_TRUE(during.c_lflag & ISIG) << "Ctrl-C still raises SIGINT";

        // Bytes written to the master arrive as input on the slave. These four are x, ESC, [ and C
        // with no newline, so a terminal still in line mode would hold them back.
        ASSERT_EQ(::write(master, "x\x1b[C", 4), 4);
        EXPECT_EQ(session.ReadAvailable(), "x\x1b[C");
        EXPECT_EQ(session.ReadAvailable(), "") << "nothing typed: no waiting";
        EXPECT_NE(Screen().find(std::string(TerminalSession::ENTER)), std::string::npos);
        // The first session is still open here, which is why constructing a second one has to
        // throw.
        EXPECT_THROW(TerminalSession(slave, slave), std::logic_error);
    }
    const termios after = Settings();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_NE(Screen().find(std::string(TerminalSession::LEAVE)), std::string::npos);
}

TEST_F(TerminalSessionTest, SizeComesFromTheTerminal) {
    winsize size{};
    size.ws_col = 132;
    size.ws_row = 40;
    ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &size), 0);
    TerminalSession session(slave, slave);
    EXPECT_EQ(session.Size(), (std::pair<int, int>{132, 40}));
}

TEST_F(TerminalSessionTest, FatalSignalRestoresTheTerminalFirst) {
    const termios before = Settings();
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child shares the terminal, so the parent can see what it left behind. Death by
            // the default action runs no destructors, so the restoring has to happen on the
            // signal's own path.
            TerminalSession session(slave, slave);
            ::raise(signal);
            ::_exit(0);  // not reached: the default action ends the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << signal;
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), signal);
        }
        const termios after = Settings();
        EXPECT_EQ(after.c_lflag, before.c_lflag) << signal;
        EXPECT_NE(Screen().find(std::string(TerminalSession::LEAVE)), std::string::npos) << signal;
    }
}

TEST(TerminalSessionPlain, RefusesWhatIsNotATerminal) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // A pipe end is a valid descriptor with no terminal behind it.
    EXPECT_FALSE(TerminalSession::IsTerminal(pipeEnds[0]));
    EXPECT_THROW(TerminalSession(pipeEnds[0], pipeEnds[1]), std::system_error);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

}  // namespace

}  // namespace rovane::engine
