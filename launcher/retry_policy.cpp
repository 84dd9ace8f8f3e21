/*
 * Paces retries with a doubling, randomised wait, stored as a due time that each query compares
 * with the clock.
 */
#include "launcher/retry_policy.h"

#include <algorithm>
#include <cmath>

namespace rovane::launcher {

// Maps any seed into 1 to 2147483646, the range of states minstd_rand can have.
RetryPolicy::RetryPolicy(Clock clock, uint64_t seed)
    : _clock(std::move(clock)), _random(static_cast<std::minstd_rand::result_type>(seed % 2147483646u + 1)) {}

double RetryPolicy::Failed() {
    ++_failures;
    const double initial = std::max(0.0, initialDelay);
    const double cap = std::max(initial, maxDelay);
    // 2^(n-1) steps, computed without overflowing for long runs of failures.
    const double step = std::min(cap, initial * std::exp2(std::min(_failures - 1, 62)));
    std::uniform_real_distribution<double> upperHalf(0.5, 1.0);
    // With the default delays, a third failure in a row has a step of 4 s and so waits between 2
    // and 4 s.
    const double wait = step * upperHalf(_random);
    _retryAt = _clock() + wait;
    _waiting = true;
    return wait;
}

void RetryPolicy::Reset() {
    _failures = 0;
    _waiting = false;
}

bool RetryPolicy::Ready() const {
    return !_waiting || _clock() >= _retryAt;
}

double RetryPolicy::Remaining() const {
    return Ready() ? 0.0 : _retryAt - _clock();
}

}  // namespace rovane::launcher
