// Back to the content that worked, end to end with real game assemblies: a
// device plays version 2; version 3, whose entry throws, is installed, does
// not start, and the device returns to version 2 in the same run, says why
// and plays it; version 3 is not installed again while the server publishes
// it; version 4 is installed and played. A launcher killed (SIGKILL, in a
// child process) at each step of the return leaves a pair that the next
// start plays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/files.h"
#include "engine/scene/scene_object.h"
#include "launcher/content_recovery.h"
#include "launcher/message_box.h"
#include "launcher/updater.h"
#include "launcher/versions.h"
#include "script/hotfix/crypto_helper.h"
#include "script/hotfix/init.h"
#include "tests/launcher/launcher_e2e_fixture.h"
#include "tests/support/child_test.h"
#include "tests/support/log_search.h"

namespace rovane::launcher::test {
namespace {

using launcher::EventId;
using rovane::test_support::PublishedContent;

constexpr const char* KEY = "recovery-key-16b";
constexpr const char* CHILD_BASE_URL = "ROVANE_TEST_RECOVERY_BASE_URL";
constexpr const char* CHILD_SHIPPED = "ROVANE_TEST_RECOVERY_SHIPPED";
constexpr const char* CHILD_DATA = "ROVANE_TEST_RECOVERY_DATA";
constexpr const char* CHILD_DIE_AT_STEP = "ROVANE_TEST_RECOVERY_DIE_AT_STEP";

std::string Encrypted(const std::string& assembly) {
    return EncryptedAssembly(assembly, KEY);
}

void Configure(launcher::LauncherSettings& settings) {
    settings.recovery = true;
    settings.key = KEY;
}

class UpdaterLastWorkingTest : public LauncherE2ETest {
  public:
    void SetUp() override {
        game.assemblyV1 = Encrypted("HotUpdateScripts.dll");
        game.assemblyV2 = game.assemblyV1;
        broken = game;
        broken.assemblyV2 = Encrypted("HotUpdateScriptsFailing.dll");
        configure = Configure;
    }

    // Frames until the game scene loaded and the game started, answering the
    // dialogs shown meanwhile with OK; their texts are kept.
    void PlayToTheGame(rovane::test_support::LauncherHarness& launcher) {
        ASSERT_TRUE(launcher.RunUntil([&] {
            if (auto dialog = launcher.Dialog()) {
                dialogs.push_back(dialog->ContentText());
                dialog->HandleEvent(EventId::Ok);
            }
            return launcher.GameSceneLoaded() &&
                   script::Init::lastLoad.stage == script::Init::LoadStage::Started;
        })) << "the game never started";
    }
    // Version 2 of the sample game installed and started.
    void PlayVersion2() {
        Publish(game);
        StartServer();
        auto launcher = Launch();
        PlayToTheGame(*launcher);
        ExpectPlaying(2);
    }
    void ExpectPlaying(int version) {
        EXPECT_EQ(launcher::Versions::LoadVersion(SavePath() + "ver"), version);
        EXPECT_EQ(engine::SceneObject::Find(PublishedContent::V2_MARKER) != nullptr, version == 2);
        for (int edition : {3, 4}) {
            EXPECT_EQ(engine::SceneObject::Find(rovane::test_support::EditionMarker(edition)) != nullptr,
                      version == edition)
                << edition;
        }
        EXPECT_EQ(script::Init::lastLoad.stage, script::Init::LoadStage::Started);
        // Started content is nothing to return from.
        EXPECT_FALSE(base::FileExists(SavePath() + "ver.prev"));
        EXPECT_FALSE(base::FileExists(SavePath() + "res.prev"));
    }

    rovane::test_support::PublishOptions game;
    rovane::test_support::PublishOptions broken;
    std::vector<std::string> dialogs;
};

TEST_F(UpdaterLastWorkingTest, AVersionThatDoesNotStartGivesWayToTheLastOneThatDidUntilAnotherIsPublished) {
    PlayVersion2();
    const std::string ver2 = *base::ReadFile(SavePath() + "ver");
    const std::string res2 = *base::ReadFile(SavePath() + "res");

    // Version 3 cannot start: the same run comes back to version 2 and says why.
    rovane::test_support::PublishVersion(content, root / "content", 3, broken);
    log.Clear();
    {
        auto launcher = Launch();
        PlayToTheGame(*launcher);
        ExpectPlaying(2);
        EXPECT_EQ(*base::ReadFile(SavePath() + "ver"), ver2);
        EXPECT_EQ(*base::ReadFile(SavePath() + "res"), res2);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].rfind("Version 3 could not start: ", 0), 0u) << dialogs[0];
        EXPECT_NE(dialogs[0].find("this edition cannot start"), std::string::npos) << dialogs[0];
        EXPECT_NE(dialogs[0].find("The previous content, version 2, is played again."), std::string::npos);
        EXPECT_TRUE(rovane::test_support::LogHas(
            log, base::LogLevel::Info, "[Rovane] HotUpdateScripts: RunGame of an edition that cannot start"));
        EXPECT_TRUE(
            rovane::test_support::LogHas(log, base::LogLevel::Error, "The new content did not start: "));
        EXPECT_TRUE(log.Contains(base::LogLevel::Warning, "Back to version 2: version 3 did not start"));
        EXPECT_TRUE(base::FileExists(SavePath() + "ver.failed"));
    }

    // While the server publishes version 3, it is not installed again.
    dialogs.clear();
    server->ClearRequests();
    log.Clear();
    {
        auto launcher = Launch();
        PlayToTheGame(*launcher);
        ExpectPlaying(2);
        EXPECT_TRUE(dialogs.empty());
        EXPECT_EQ(Fetched(), (std::vector<std::string>{"ver"}));
        EXPECT_FALSE(rovane::test_support::LogHas(
            log, base::LogLevel::Info, "[Rovane] HotUpdateScripts: RunGame of an edition that cannot start"));
        EXPECT_TRUE(
            rovane::test_support::LogHas(log, base::LogLevel::Info, "[Rovane] HotUpdateScripts: RunGame\n"));
    }

    // Version 4 is installed and played.
    rovane::test_support::PublishVersion(content, root / "content", 4, game);
    {
        auto launcher = Launch();
        PlayToTheGame(*launcher);
        ExpectPlaying(4);
        EXPECT_TRUE(dialogs.empty());
        EXPECT_FALSE(base::FileExists(SavePath() + "ver.failed"));
    }
}

TEST_F(UpdaterLastWorkingTest, WithoutRecoveryAVersionThatDoesNotStartStaysInstalled) {
    configure = [](launcher::LauncherSettings& settings) { settings.key = KEY; };
    PlayVersion2();
    rovane::test_support::PublishVersion(content, root / "content", 3, broken);
    auto launcher = Launch();
    ASSERT_TRUE(launcher->RunUntil(
        [&] { return script::Init::lastLoad.stage == script::Init::LoadStage::EntryThrew; }));
    launcher->RunFrames(10);
    EXPECT_EQ(launcher::Versions::LoadVersion(SavePath() + "ver"), 3);
    EXPECT_NE(engine::SceneObject::Find(rovane::test_support::EditionMarker(3)), nullptr);
    EXPECT_EQ(launcher->Dialog(), nullptr);
    EXPECT_FALSE(base::FileExists(SavePath() + "ver.prev"));
}

// The child's entry: a launcher with recovery that kills itself before one
// step of the return to the kept content.
TEST(LauncherLastWorkingChild, DISABLED_Run) {
    const char* baseUrl = std::getenv(CHILD_BASE_URL);
    if (baseUrl == nullptr) GTEST_SKIP() << "started only by the recovery tests";
    rovane::test_support::LauncherRunOptions options;
    options.baseURL = baseUrl;
    options.shippedFolder = std::getenv(CHILD_SHIPPED);
    options.dataFolder = std::getenv(CHILD_DATA);
    const int dieAt = std::atoi(std::getenv(CHILD_DIE_AT_STEP));
    rovane::test_support::LauncherHarness launcher(options);
    Configure(launcher.settings);
    launcher.Start();
    launcher.Frame();
    auto* recovery = launcher.updater() ? launcher.updater()->contentRecovery() : nullptr;
    if (recovery == nullptr) std::_Exit(4);
    recovery->beforeStep = [dieAt](const char* operation, int step) {
        if (std::string(operation) == "restore" && step == dieAt) raise(SIGKILL);
    };
    // Runs until it dies; a game that starts means the return never came.
    launcher.RunUntil(
        [&] {
            return launcher.GameSceneLoaded() &&
                   script::Init::lastLoad.stage == script::Init::LoadStage::Started;
        },
        1000000);
    std::_Exit(3);
}

class UpdaterLastWorkingKillTest : public UpdaterLastWorkingTest,
                                   public ::testing::WithParamInterface<int> {};

TEST_P(UpdaterLastWorkingKillTest, AKillDuringTheReturnLeavesAPairThatTheNextStartPlays) {
    PlayVersion2();
    const std::string ver2 = *base::ReadFile(SavePath() + "ver");
    const std::string res2 = *base::ReadFile(SavePath() + "res");
    rovane::test_support::PublishVersion(content, root / "content", 3, broken);
    {
        rovane::test_support::ChildTest child("LauncherLastWorkingChild.DISABLED_Run",
                                              {{CHILD_BASE_URL, BaseUrl()},
                                               {CHILD_SHIPPED, content.shippedFolder},
                                               {CHILD_DATA, device},
                                               {CHILD_DIE_AT_STEP, std::to_string(GetParam())}});
        ASSERT_TRUE(child.started());
        const int status = child.Wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child was to die in the return (status " << status << ")";
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
    }
    // Killed half-way: the kept pair is there to finish the return.
    EXPECT_TRUE(base::FileExists(SavePath() + "ver.prev"));

    auto launcher = Launch();
    PlayToTheGame(*launcher);
    ExpectPlaying(2);
    EXPECT_EQ(*base::ReadFile(SavePath() + "ver"), ver2);
    EXPECT_EQ(*base::ReadFile(SavePath() + "res"), res2);
    EXPECT_TRUE(base::FileExists(SavePath() + "ver.failed"));
}

// Before step 1 nothing says version 3 failed, so the next start tries it
// again and returns by itself; from step 2 on it finishes the return.
INSTANTIATE_TEST_SUITE_P(Steps, UpdaterLastWorkingKillTest, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "BeforeStep" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace rovane::launcher::test
