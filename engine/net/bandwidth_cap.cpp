#include "engine/net/bandwidth_cap.h"

#include <algorithm>
#include <stdexcept>

namespace rovane::engine {

BandwidthCap::BandwidthCap(int64_t bytesPerSecond, Clock clock)
    : _rate(bytesPerSecond),
      _clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {
    if (bytesPerSecond <= 0) throw std::invalid_argument("a bandwidth cap needs a rate above 0");
    _tokens = 0;
    _last = _clock();
}

void BandwidthCap::SetRate(int64_t bytesPerSecond) {
    if (bytesPerSecond <= 0) throw std::invalid_argument("a bandwidth cap needs a rate above 0");
    Refill();
    _rate = bytesPerSecond;
}

void BandwidthCap::Refill() {
    const auto now = _clock();
    const double elapsed = std::chrono::duration<double>(now - _last).count();
    _last = now;
    if (elapsed <= 0) return;
    const double burst = std::max(1.0, static_cast<double>(_rate) * BURST_SECONDS);
    _tokens = std::min(burst, _tokens + elapsed * static_cast<double>(_rate));
}

bool BandwidthCap::Ready() {
    Refill();
    return _tokens > 0;
}

bool BandwidthCap::TryTake(uint64_t bytes) {
    if (!Ready()) return false;
    _tokens -= static_cast<double>(bytes);
    return true;
}

std::chrono::nanoseconds BandwidthCap::TimeUntilReady() {
    if (Ready()) return std::chrono::nanoseconds(0);
    // Just past the moment the debt is paid.
    const double seconds = (-_tokens + 1) / static_cast<double>(_rate);
    return std::chrono::ceil<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

int64_t BandwidthCap::PieceSize() const {
    return std::clamp<int64_t>(_rate / 16, 1024, 256 * 1024);
}

}  // namespace rovane::engine
