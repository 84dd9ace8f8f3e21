// Drives a web request system the way the frame loop does (Poll, then Wait
// for I/O) until a condition holds, for tests and benchmarks that run
// transfers without an engine. Gives up after `maxRounds` rounds of at most
// `wait` each, so a broken transfer fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <functional>

#include "engine/net/web_requests.h"

namespace rovane::test_support {

inline bool PumpUntil(engine::WebRequests& requests, const std::function<bool()>& done, int maxRounds = 3000,
                      std::chrono::milliseconds wait = std::chrono::milliseconds(10)) {
    for (int round = 0; round < maxRounds; ++round) {
        requests.Poll();
        if (done()) return true;
        requests.Wait(wait);
    }
    requests.Poll();
    return done();
}

}  // namespace rovane::test_support
