// A virtual X display for tests of the window view on machines without one
// (CI runs without DISPLAY): starts Xvfb on a display number that Xvfb picks
// itself (so that parallel tests never collide), waits until it accepts
// clients, and points DISPLAY at it (with SDL told to use X11) for as long as
// the object lives. The destructor stops that Xvfb process, and only it, and
// puts the environment back. One at a time; the test's thread.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace rovane::test_support {

class VirtualDisplay {
  public:
    // Throws std::runtime_error when Xvfb cannot be started.
    explicit VirtualDisplay(int width = 1280, int height = 800);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N".
    const std::string& name() const { return _name; }

  private:
    pid_t _pid = -1;
    std::string _name;
    std::optional<std::string> _previousDisplay;
    std::optional<std::string> _previousDriver;
};

}  // namespace rovane::test_support
