// Runs one disabled test of this test program in a child process (the
// program started again with a filter that selects it), with variables added
// to its environment, so that a test can kill it at a chosen point (SIGKILL)
// or let it kill itself, and then look at what it left. The child is killed
// and reaped when the object goes. Test thread only.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace rovane::test_support {

class ChildTest {
  public:
    // `test`: "Suite.DISABLED_Name"; `environment`: NAME=VALUE pairs added
    // (replacing inherited variables of the same names).
    ChildTest(const std::string& test, const std::vector<std::pair<std::string, std::string>>& environment);
    ~ChildTest();
    ChildTest(const ChildTest&) = delete;
    ChildTest& operator=(const ChildTest&) = delete;

    bool started() const { return _pid > 0; }
    void Kill();
    // The child's wait status.
    int Wait();

  private:
    pid_t _pid = -1;
};

}  // namespace rovane::test_support
