/*
 * Samples a transfer's byte count and closes a window at the first call made after its length has
 * passed.
 */
#include "launcher/rate_floor.h"

namespace rovane::launcher {

RateFloor::RateFloor(double bytesPerSecond, double window)
    : _bytesPerSecond(bytesPerSecond), _window(window) {}

void RateFloor::Start(double now, int64_t bytes) {
    _windowStart = now;
    _windowBytes = bytes;
}

bool RateFloor::TooSlow(double now, int64_t bytes) {
    if (_bytesPerSecond <= 0 || _window <= 0 || now - _windowStart < _window) return false;
    const double arrived = static_cast<double>(bytes - _windowBytes);
    // Judged over the time really elapsed: at 4096 bytes a second, a call 40 s after the start
    // asks for 163840 bytes.
    const bool slow = arrived < _bytesPerSecond * (now - _windowStart);
    Start(now, bytes);
    return slow;
}

}  // namespace rovane::launcher
