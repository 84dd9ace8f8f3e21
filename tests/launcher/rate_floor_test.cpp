#include "launcher/rate_floor.h"

#include <gtest/gtest.h>

namespace rovane::launcher {

namespace {

using launcher::RateFloor;

struct FloorCase {
    const char* name;
    double bytesPerSecond;  // what the transfer brings
    bool slow;              // found too slow within two windows
};

class RateFloorTest : public ::testing::TestWithParam<FloorCase> {};

// A transfer is fed at a steady rate for two windows of 10 s at a 100 B/s floor.
TEST_P(RateFloorTest, FindsATransferUnderTheFloorWithinTwoWindows) {
    RateFloor floor(100, 10);
    floor.Start(0, 0);
    bool slow = false;
    for (int tick = 1; tick <= 200 && !slow; ++tick) {
        const double now = tick * 0.1;
        slow = floor.TooSlow(now, static_cast<int64_t>(GetParam().bytesPerSecond * now));
    }
    EXPECT_EQ(slow, GetParam().slow);
}

INSTANTIATE_TEST_SUITE_P(Rates, RateFloorTest,
                         ::testing::Values(FloorCase{"Silent", 0, true}, FloorCase{"OneByteASecond", 1, true},
                                           FloorCase{"JustUnder", 95, true},
                                           FloorCase{"AtTheFloor", 100, false},
                                           FloorCase{"Fast", 100000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RateFloorTest, NothingIsJudgedBeforeAWholeWindow) {
    RateFloor floor(100, 10);
    floor.Start(5, 0);
    EXPECT_FALSE(floor.TooSlow(14.9, 0));
    EXPECT_TRUE(floor.TooSlow(15, 0));
}

TEST(RateFloorTest, AFastWindowAfterASlowStartCounts) {
    RateFloor floor(100, 10);
    floor.Start(0, 0);
    EXPECT_FALSE(floor.TooSlow(10, 5000));
    // The next window is judged on its own bytes.
    EXPECT_TRUE(floor.TooSlow(20, 5100));
}

TEST(RateFloorTest, AZeroFloorOrWindowNeverJudges) {
    RateFloor none(0, 10);
    none.Start(0, 0);
    EXPECT_FALSE(none.TooSlow(100, 0));
    RateFloor instant(100, 0);
    instant.Start(0, 0);
    EXPECT_FALSE(instant.TooSlow(100, 0));
}

}  // namespace

}  // namespace rovane::launcher
