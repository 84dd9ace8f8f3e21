// The bandwidth cap of the launcher, on the wall clock: a 4 MiB update at a
// cap of 1 MiB/s, as one file on one connection and as eight files on eight
// connections at once, takes 3.5 to 5 seconds from the start to the game
// scene on loopback (which alone would take a few milliseconds). The cap's
// arithmetic is checked on a manual clock in the engine's tests; this is the
// figure a user sees. The measured time is recorded as the test's property
// "seconds".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "launcher/downloader.h"
#include "tests/launcher/launcher_e2e_fixture.h"

namespace launcher_e2e {
namespace {

constexpr int64_t MIB = 1 << 20;

class UpdaterBandwidthTest : public LauncherE2ETest, public ::testing::WithParamInterface<int> {};

TEST_P(UpdaterBandwidthTest, AFourMegabyteUpdateAtOneMegabytePerSecondTakesAboutFourSeconds) {
    const int connections = GetParam();
    testsupport::PublishOptions options;
    options.fillerFiles = connections;
    options.fillerSize = static_cast<size_t>(4 * MIB / connections);
    Publish(options);
    StartServer();
    configure = [](Rovane::Core::LauncherSettings& settings) { settings.maxBytesPerSecond = MIB; };
    const auto started = std::chrono::steady_clock::now();
    auto launcher = Launch(connections);
    int mostRunning = 0;
    ASSERT_TRUE(launcher->RunUntil(
        [&] {
            if (auto* downloader = launcher->downloader()) {
                int running = 0;
                for (const auto& download : downloader->downloads()) running += download->running() ? 1 : 0;
                mostRunning = std::max(mostRunning, running);
            }
            return launcher->GameSceneLoaded();
        },
        1000000));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("seconds", std::to_string(seconds));
    std::printf("%d connection(s): 4 MiB at 1 MiB/s in %.2f s\n", connections, seconds);
    ExpectDeviceHoldsVersion2();
    EXPECT_EQ(mostRunning, connections);
    EXPECT_GE(seconds, 3.5);
    EXPECT_LE(seconds, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Connections, UpdaterBandwidthTest, ::testing::Values(1, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Connections";
                         });

}  // namespace
}  // namespace launcher_e2e
