// RateFloor: tells when a transfer is too slow to be worth waiting for. Bytes
// are counted over windows of `window` seconds from the transfer's start; a
// window in which fewer than `bytesPerSecond` × `window` bytes arrived makes
// the transfer too slow, so a server that sends a byte now and then (which
// never looks silent) is noticed within two windows. A floor of 0 (or a
// window of 0) never finds a transfer too slow.
//
// The caller gives the time (seconds on its clock, never going back), so
// tests on a manual clock need no sleeping. A plain value, owned by whoever
// watches the transfer; one thread.
#pragma once

#include <cstdint>

namespace rovane::launcher {

class RateFloor {
  public:
    // The defaults of the launcher scene: a few KiB a second, over half a minute.
    static constexpr double MIN_BYTES_PER_SECOND = 4096;
    static constexpr double SLOW_TIME = 30;

    RateFloor(double bytesPerSecond = MIN_BYTES_PER_SECOND, double window = SLOW_TIME);

    // The transfer (re)starts at `now` with `bytes` counted.
    void Start(double now, int64_t bytes);
    // The transfer has counted `bytes` by `now`: true when the last window
    // that ended brought fewer bytes than the floor asks for.
    bool TooSlow(double now, int64_t bytes);

    double bytesPerSecond() const { return _bytesPerSecond; }
    double window() const { return _window; }

  private:
    double _bytesPerSecond;
    double _window;
    double _windowStart = 0;
    int64_t _windowBytes = 0;
};

}  // namespace rovane::launcher
