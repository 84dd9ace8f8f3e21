// The bandwidth cap of the launcher, on the wall clock: a 4 MiB update at a
// cap of 1 MiB/s, as one file on one connection and as eight files on eight
// connections at once, takes 3.5 to 5 seconds from the start of the downloads
// to the last file in place, on loopback (which alone takes well under a
// second). The cap's arithmetic is checked on a manual clock in the engine's
// tests; this is the figure a user sees. The measured times are recorded as
// the test's properties "seconds" (the downloads) and "to_game" (from the
// launcher's start to the game scene).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "launcher/downloader.h"
#include "tests/launcher/launcher_e2e_fixture.h"

namespace rovane::launcher::test {
namespace {

constexpr int64_t MIB = 1 << 20;

class UpdaterBandwidthTest : public LauncherE2ETest, public ::testing::WithParamInterface<int> {};

TEST_P(UpdaterBandwidthTest, AFourMegabyteUpdateAtOneMegabytePerSecondTakesAboutFourSeconds) {
    const int connections = GetParam();
    rovane::test_support::PublishOptions options;
    options.fillerFiles = connections;
    options.fillerSize = static_cast<size_t>(4 * MIB / connections);
    Publish(options);
    StartServer();
    configure = [](launcher::LauncherSettings& settings) { settings.maxBytesPerSecond = MIB; };
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    std::optional<Clock::time_point> downloading;
    std::optional<Clock::time_point> downloaded;
    auto launcher = Launch(connections);
    int mostRunning = 0;
    ASSERT_TRUE(launcher->RunUntil(
        [&] {
            if (auto* downloader = launcher->downloader()) {
                int running = 0;
                const int32_t records = static_cast<int32_t>(downloader->records().size());
                for (int32_t id = 0; id < records; ++id) {
                    auto download = downloader->InWindow(id);
                    running += download && download->running() ? 1 : 0;
                }
                mostRunning = std::max(mostRunning, running);
                if (!downloading && downloader->started()) downloading = Clock::now();
                if (downloading && !downloaded && !downloader->records().empty() &&
                    downloader->finishedIndex() == records) {
                    downloaded = Clock::now();
                }
            }
            return launcher->GameSceneLoaded();
        },
        1000000));
    ASSERT_TRUE(downloading && downloaded);
    const double seconds = std::chrono::duration<double>(*downloaded - *downloading).count();
    const double toGame = std::chrono::duration<double>(Clock::now() - started).count();
    RecordProperty("seconds", std::to_string(seconds));
    RecordProperty("to_game", std::to_string(toGame));
    std::printf(
        "%d connection(s): 4 MiB at 1 MiB/s downloaded in %.2f s (%.2f s from the start to the game)\n",
        connections, seconds, toGame);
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
}  // namespace rovane::launcher::test
