// The bandwidth cap: its bucket on a clock the test moves, and requests that
// share one cap against a loopback server, checked against that clock (the
// bytes received never run ahead of the rate) and for their bodies, which
// pausing and resuming must neither lose nor repeat.
#include "engine/net/bandwidth_cap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/web_request.h"
#include "engine/net/web_requests.h"
#include "tests/support/fault_server.h"
#include "tests/support/test_bytes.h"

namespace rovane::engine {

namespace {

using engine::BandwidthCap;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

class ManualTime {
  public:
    BandwidthCap::Clock clock() {
        return [this] { return _now; };
    }
    void Advance(milliseconds step) { _now += step; }

  private:
    Clock::time_point _now = Clock::time_point(std::chrono::hours(1));
};

TEST(BandwidthCapTest, TakesAreCountedAgainstTheRateAndADebtIsPaidByWaiting) {
    ManualTime time;
    BandwidthCap cap(1000, time.clock());
    // An empty bucket at the start.
    EXPECT_FALSE(cap.Ready());
    EXPECT_FALSE(cap.TryTake(1));
    time.Advance(milliseconds(10));  // 10 bytes' worth
    EXPECT_TRUE(cap.Ready());
    EXPECT_TRUE(cap.TryTake(510));  // overdraws by 500
    EXPECT_FALSE(cap.TryTake(1));
    EXPECT_EQ(std::chrono::duration_cast<milliseconds>(cap.TimeUntilReady()).count(), 501);
    time.Advance(milliseconds(500));
    EXPECT_FALSE(cap.Ready());
    time.Advance(milliseconds(2));
    EXPECT_TRUE(cap.Ready());
    EXPECT_EQ(cap.TimeUntilReady().count(), 0);
    // An idle cap saves up no more than its burst.
    time.Advance(milliseconds(60000));
    EXPECT_TRUE(cap.TryTake(static_cast<uint64_t>(1000 * BandwidthCap::BURST_SECONDS) + 1));
    EXPECT_FALSE(cap.Ready());
    // A new rate counts from now on.
    cap.SetRate(1000000);
    time.Advance(milliseconds(1));
    EXPECT_TRUE(cap.Ready());
    EXPECT_THROW(BandwidthCap(0), std::invalid_argument);
    EXPECT_THROW(cap.SetRate(-1), std::invalid_argument);
}

TEST(BandwidthCapTest, PiecesAreSmallEnoughThatOneIsAShortWait) {
    struct Case {
        int64_t rate;
        int64_t piece;
    };
    const Case cases[] = {{1000, 1024}, {1 << 20, 64 << 10}, {100 << 20, 256 << 10}};
    for (const Case& c : cases) EXPECT_EQ(BandwidthCap(c.rate).PieceSize(), c.piece) << c.rate;
}

// Requests sharing one cap receive at most its rate together, by the cap's
// clock, and each gets its whole body exactly once.
TEST(BandwidthCapTest, RequestsSharingACapStayWithinItsRateAndGetTheirWholeBodies) {
    rovane::test_support::FaultServer server;
    const int port = server.Start();
    ASSERT_GT(port, 0);
    const int64_t rate = 200 * 1024;
    std::vector<std::string> bodies;
    for (int i = 0; i < 3; ++i) {
        bodies.push_back(rovane::test_support::PatternBytes(96 * 1024 + i * 777, 40 + i));
        server.Put("file" + std::to_string(i), bodies.back());
    }
    ManualTime time;
    auto cap = std::make_shared<BandwidthCap>(rate, time.clock());

    class Collect : public engine::DownloadHandler {
      public:
        bool ReceiveData(const uint8_t* data, int length) override {
            body.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
            return true;
        }
        std::string body;
    };
    engine::WebRequests system;
    std::vector<std::shared_ptr<engine::WebRequest>> requests;
    std::vector<std::shared_ptr<Collect>> handlers;
    for (int i = 0; i < 3; ++i) {
        auto request = engine::WebRequest::Get(server.Url("file" + std::to_string(i)));
        auto handler = std::make_shared<Collect>();
        request->SetDownloadHandler(handler);
        request->SetBandwidthCap(cap);
        request->SendWebRequest(system);
        requests.push_back(request);
        handlers.push_back(handler);
    }
    const int64_t piece = cap->PieceSize();
    const int64_t burst = static_cast<int64_t>(rate * BandwidthCap::BURST_SECONDS);
    int64_t elapsedMs = 0;
    bool allStartedBeforeAnyEnded = true;
    auto total = [&] {
        int64_t sum = 0;
        for (const auto& handler : handlers) sum += static_cast<int64_t>(handler->body.size());
        return sum;
    };
    auto done = [&] {
        for (const auto& request : requests)
            if (!request->isDone()) return false;
        return true;
    };
    for (int round = 0; round < 20000 && !done(); ++round) {
        system.Poll();
        system.Wait(milliseconds(1));
        // Every take needs a bucket that is not empty, and each overdraws it by
        // one piece at most.
        EXPECT_LE(total(), rate * elapsedMs / 1000 + burst + 3 * piece) << "after " << elapsedMs << " ms";
        bool anyEnded = false;
        bool allStarted = true;
        for (size_t i = 0; i < requests.size(); ++i) {
            anyEnded = anyEnded || requests[i]->isDone();
            allStarted = allStarted && !handlers[i]->body.empty();
        }
        if (anyEnded && !allStarted) allStartedBeforeAnyEnded = false;
        // The cap's clock runs once every request has its response: setting
        // up a connection takes real time, which the cap's clock must not
        // outrun, or the first one through could take the whole rate alone.
        bool connecting = false;
        for (const auto& request : requests)
            connecting = connecting || (request->responseCode() == 0 && !request->isDone());
        if (connecting) continue;
        time.Advance(milliseconds(5));
        elapsedMs += 5;
    }
    ASSERT_TRUE(done());
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i]->error(), "") << i;
        EXPECT_TRUE(handlers[i]->body == bodies[i]) << i << ": " << handlers[i]->body.size() << " bytes";
    }
    // Paused requests take turns: none waits until another is through.
    EXPECT_TRUE(allStartedBeforeAnyEnded);
}

}  // namespace

}  // namespace rovane::engine
