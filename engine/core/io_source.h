// Something the frame loop must service: web transfers, sockets. Once per
// frame the loop calls Poll(); between frames, instead of sleeping, it calls
// Wait() with the time left until the next deadline, so transfers progress
// while the loop idles and the loop never spins. Main thread only.
#pragma once

#include <chrono>

namespace rovane::engine {

class IoSource {
  public:
    virtual ~IoSource() = default;
    // Moves pending work forward without blocking and raises its callbacks.
    virtual void Poll() = 0;
    // Blocks until there is I/O activity or `timeout` has passed.
    virtual void Wait(std::chrono::nanoseconds timeout) = 0;
    // Any thread: makes a Wait() in progress return early (work was posted
    // for the main thread). Sources that cannot be woken ignore it.
    virtual void Wakeup() {}
};

}  // namespace rovane::engine
