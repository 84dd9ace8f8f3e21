// BandwidthCap: a limit on the bytes per second that a group of web requests
// may receive together (a token bucket shared by every request given the same
// cap). A request takes its body pieces from the bucket as they arrive; when
// the bucket is empty the request is paused (libcurl stops reading its socket,
// so the server is slowed by TCP itself) until the bucket has refilled. A take
// may overdraw the bucket by one piece, and the debt is paid by waiting, so
// the long-run rate is the cap whatever the piece sizes; the bucket holds at
// most BURST_SECONDS of bytes, so an idle cap cannot save up a burst.
//
// Shared by the requests that use it (shared_ptr); the clock is a seam for
// tests. Main thread only, like the web requests.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace rovane::engine {

class BandwidthCap {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr double BURST_SECONDS = 0.05;

    explicit BandwidthCap(int64_t bytesPerSecond, Clock clock = nullptr);

    int64_t bytesPerSecond() const { return _rate; }
    // A new rate (above 0) from now on.
    void SetRate(int64_t bytesPerSecond);

    // Takes `bytes` when the bucket is not empty (it may go below zero) and
    // says so; false: the caller waits and tries again.
    bool TryTake(uint64_t bytes);
    // True when a take would succeed now.
    bool Ready();
    // Time until Ready(); zero when it is.
    std::chrono::nanoseconds TimeUntilReady();

    // The piece size a capped transfer should ask for: small enough that the
    // debt of one piece is a short wait.
    int64_t PieceSize() const;

  private:
    void Refill();

    int64_t _rate;
    Clock _clock;
    double _tokens;
    std::chrono::steady_clock::time_point _last;
};

}  // namespace rovane::engine
