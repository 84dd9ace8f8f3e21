/*
 * Drives the retry policy with a clock that the fixture owns, so no test really sleeps. A failure
 * returns the wait it has just begun, and the tests compare that with the readiness and the
 * remaining time as the clock moves. Since waits are random, they are checked against bounds over
 * many seeds rather than exact values.
 */
#include "launcher/retry_policy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace rovane::launcher {

namespace {

using launcher::RetryPolicy;

class RetryPolicyTest : public ::testing::Test {
  protected:
    // The policy reads the time through the captured fixture, so changing the member moves the
    // clock of a policy already made. The policy must not outlive the fixture.
    RetryPolicy Make(uint64_t seed = 7) {
        return RetryPolicy([this] { return now; }, seed);
    }
    double now = 50.0;
};

// Each failure in a row waits within the upper half of a step that doubles
// from the initial delay up to the cap.
TEST_F(RetryPolicyTest, WaitsDoubleWithJitterUpToTheCap) {
    // The sixth step would be 32 and is cut to the cap of 30.
    const double steps[] = {1, 2, 4, 8, 16, 30, 30, 30, 30, 30};
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        RetryPolicy policy = Make(seed);
        for (double step : steps) {
            const double wait = policy.Failed();
            EXPECT_GE(wait, step / 2) << "seed " << seed << ", step " << step;
            EXPECT_LE(wait, step) << "seed " << seed << ", step " << step;
        }
        EXPECT_EQ(policy.failures(), 10);
    }
}

TEST_F(RetryPolicyTest, TheWaitIsDrawnAtRandom) {
    std::set<double> first;
    // Each policy is new, so the draws share the first step and differ by seed alone.
    for (uint64_t seed = 1; seed <= 20; ++seed) first.insert(Make(seed).Failed());
    EXPECT_GT(first.size(), 10u);
}

TEST_F(RetryPolicyTest, ReadyOnlyOnceTheWaitHasPassed) {
    RetryPolicy policy = Make();
    EXPECT_TRUE(policy.Ready());
    EXPECT_EQ(policy.Remaining(), 0.0);
    const double wait = policy.Failed();
    EXPECT_FALSE(policy.Ready());
    // Compared with a tolerance, since adding a small wait to 50 and subtracting again may round.
    EXPECT_NEAR(policy.Remaining(), wait, 1e-12);
    now += wait / 2;
    EXPECT_FALSE(policy.Ready());
    now += wait / 2;
    EXPECT_TRUE(policy.Ready());
    EXPECT_EQ(policy.Remaining(), 0.0);
}

TEST_F(RetryPolicyTest, ResetEndsTheWaitAndStartsTheDoublingOver) {
    RetryPolicy policy = Make();
    for (int i = 0; i < 6; ++i) policy.Failed();
    EXPECT_FALSE(policy.Ready());
    policy.Reset();
    EXPECT_TRUE(policy.Ready());
    EXPECT_EQ(policy.failures(), 0);
    // Without the reset this seventh failure would wait 15 to 30.
    const double wait = policy.Failed();
    EXPECT_GE(wait, 0.5);
    EXPECT_LE(wait, 1.0);
}

TEST_F(RetryPolicyTest, SettingsChangeTheStepsAndLongRunsStayAtTheCap) {
    RetryPolicy policy = Make();
    policy.initialDelay = 0.25;
    policy.maxDelay = 2;
    double last = 0;
    // The steps run 0.25, 0.5, 1, 2 and then stay at 2, hence a last wait between 1 and 2.
    for (int i = 0; i < 1000; ++i) last = policy.Failed();
    EXPECT_GE(last, 1.0);
    EXPECT_LE(last, 2.0);
    EXPECT_TRUE(std::isfinite(last));
}

// Against a peer that always fails, attempts over a minute stay few: the
// waits' lower bounds add up to more than a minute after eight attempts.
TEST_F(RetryPolicyTest, AnAlwaysFailingPeerGetsFewAttemptsAMinute) {
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        now = 0;
        RetryPolicy policy = Make(seed);
        int attempts = 0;
        // The shortest waits sum to 0.5 + 1 + 2 + 4 + 8 + 15 + 15 + 15 = 60.5, so a ninth attempt
        // can't fall within the minute.
        while (now < 60) {
            ++attempts;
            now += policy.Failed();
        }
        EXPECT_LE(attempts, 8) << "seed " << seed;
        EXPECT_GE(attempts, 5) << "seed " << seed;
    }
}

}  // namespace

}  // namespace rovane::launcher
