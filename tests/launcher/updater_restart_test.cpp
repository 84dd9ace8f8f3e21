// The launcher killed in the middle of its work and started again. The first
// run happens in a child process (this test program started again with a
// filter that selects the child's entry below), killed with SIGKILL; the
// second run happens in this process against the same device folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/files.h"
#include "launcher/downloader.h"
#include "launcher/updater.h"
#include "launcher/vdisk.h"
#include "launcher/versions.h"
#include "tests/launcher/launcher_e2e_fixture.h"
#include "tests/support/child_test.h"

namespace rovane::launcher::test {
namespace {

constexpr const char* CHILD_BASE_URL = "ROVANE_TEST_CHILD_BASE_URL";
constexpr const char* CHILD_SHIPPED = "ROVANE_TEST_CHILD_SHIPPED";
constexpr const char* CHILD_DATA = "ROVANE_TEST_CHILD_DATA";
constexpr const char* CHILD_DIE_AT_COPY = "ROVANE_TEST_CHILD_DIE_AT_COPY";

// A launcher run in a child process, killed by the test (or by itself).
class ChildLauncher : public rovane::test_support::ChildTest {
  public:
    ChildLauncher(const std::string& baseUrl, const std::string& shipped, const std::string& data,
                  int dieAtCopy)
        : rovane::test_support::ChildTest("LauncherChildProcess.DISABLED_Run",
                                          {{CHILD_BASE_URL, baseUrl},
                                           {CHILD_SHIPPED, shipped},
                                           {CHILD_DATA, data},
                                           {CHILD_DIE_AT_COPY, std::to_string(dieAtCopy)}}) {}
};

// The child's entry: selected only by the filter above.
TEST(LauncherChildProcess, DISABLED_Run) {
    const char* baseUrl = std::getenv(CHILD_BASE_URL);
    if (baseUrl == nullptr) GTEST_SKIP() << "started only by the restart tests";
    rovane::test_support::LauncherRunOptions options;
    options.baseURL = baseUrl;
    options.shippedFolder = std::getenv(CHILD_SHIPPED);
    options.dataFolder = std::getenv(CHILD_DATA);
    options.maxDownloads = 1;
    const int dieAtCopy = std::atoi(std::getenv(CHILD_DIE_AT_COPY));
    rovane::test_support::LauncherHarness launcher(options);
    launcher.Start();
    if (dieAtCopy > 0) {
        // The rebuild of the data file calls this before each file it copies in,
        // long after this block ends: the count lives in the hook itself.
        launcher::Versions::Disk().beforeCopy = [copies = 0, dieAtCopy](const formats::VFile&) mutable {
            if (++copies == dieAtCopy) raise(SIGKILL);
        };
    }
    // Runs until it is killed; reaching the game means the test failed to kill it.
    launcher.RunUntil([&] { return launcher.GameSceneLoaded(); }, 1000000);
    std::_Exit(3);
}

class LauncherRestartTest : public LauncherE2ETest {
  protected:
    // A launcher in a child process, killed once the server holds its transfer.
    void KillTheChildWhenHeld() {
        ChildLauncher child(BaseUrl(), content.shippedFolder, device, 0);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(server->WaitUntilHeld());
        child.Kill();
        const int status = child.Wait();
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
    }
    // A launcher in a child process that dies in the rebuild of the data
    // file, before it copies in its `dieAtCopy`th record.
    void LetTheChildDieInTheRebuild(int dieAtCopy) {
        ChildLauncher child(BaseUrl(), content.shippedFolder, device, dieAtCopy);
        ASSERT_TRUE(child.started());
        const int status = child.Wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child was to die in the rebuild";
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
    }
};

TEST_F(LauncherRestartTest, KilledInTheMiddleOfTheDownloadsResumesWithoutFetchingCompletedFiles) {
    rovane::test_support::PublishOptions options;
    options.fillerFiles = 4;
    options.fillerSize = 64 * 1024;
    Publish(options);
    StartServer();
    const std::string held = "filler_0001.bin";
    server->Hold("DLC/Android/" + held, 40000);
    KillTheChildWhenHeld();
    server->Release();
    // Files completed before the kill lie whole where the merge takes them
    // from (the device has a data file: their temporary paths); the held
    // one is partial.
    for (const std::string& name : content.changed) {
        if (name == held || name == "filler_0002.bin" || name == "filler_0003.bin") continue;
        int64_t length = -1;
        for (const auto& record : content.published)
            if (record.name == name) length = record.len;
        EXPECT_EQ(base::FileLength(TemporaryPath(name)).value_or(-2), length) << name;
        EXPECT_FALSE(base::FileExists(SavePath() + name)) << name;
    }
    const int64_t partial = base::FileLength(TemporaryPath(held)).value_or(0);
    EXPECT_LE(partial, 40000);

    server->ClearRequests();
    auto launcher = Launch(1);
    RunToGame(*launcher);
    std::vector<std::string> fetched = Fetched();
    EXPECT_EQ(fetched, (std::vector<std::string>{"ver", held, "filler_0002.bin", "filler_0003.bin"}));
    auto resumed = server->RequestsFor("DLC/Android/" + held);
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed.front().range.value_or(""), "bytes=" + std::to_string(partial) + "-");
    ExpectDeviceHoldsVersion2();
}

TEST_F(LauncherRestartTest, KilledDuringTheRebuildOfTheDataFileEndsWithACorrectDataFile) {
    rovane::test_support::PublishOptions options;
    options.fillerFiles = 3;
    options.fillerSize = 32 * 1024;
    Publish(options);
    StartServer();
    LetTheChildDieInTheRebuild(2);
    // Every download had finished: the second start fetches nothing but the record.
    server->ClearRequests();
    auto launcher = Launch();
    RunToGame(*launcher);
    EXPECT_EQ(Fetched(), (std::vector<std::string>{"ver"}));
    ExpectDeviceHoldsVersion2();
}

// A device at version 2 whose data file holds a manifest that no longer
// opens and a damaged filler: the start that repairs it is killed.
class LauncherRepairRestartTest : public LauncherRestartTest {
  protected:
    void InstallDamagedVersion2() {
        rovane::test_support::PublishOptions options;
        options.fillerFiles = 4;
        options.fillerSize = 32 * 1024;
        Publish(options);
        StartServer();
        {
            auto first = Launch();
            RunToGame(*first);
        }
        launcher::VDisk disk;
        ASSERT_TRUE(disk.Load(SavePath() + "res"));
        std::string bytes = base::ReadFile(SavePath() + "res").value_or("");
        for (const auto& [name, at] :
             {std::pair<std::string, int64_t>{"manifest.bundle", 1}, {"filler_0002.bin", 900}}) {
            const auto record = disk.GetFile(name);
            ASSERT_TRUE(record.has_value()) << name;
            bytes[static_cast<size_t>(record->offset + at)] ^= 0x20;
        }
        base::WriteFileAtomic(SavePath() + "res", bytes);
        server->ClearRequests();
    }
};

TEST_F(LauncherRepairRestartTest, KilledWhileTheDamagedRecordsAreFetchedAgainThenANormalStartIsCorrect) {
    InstallDamagedVersion2();
    server->Hold("DLC/Android/filler_0002.bin", 10000);
    KillTheChildWhenHeld();
    server->Release();
    server->ClearRequests();
    auto launcher = Launch(1);
    RunToGame(*launcher);
    ExpectDeviceHoldsVersion2();
    // Only the damage comes again (the manifest may have been in place already).
    for (const std::string& name : Fetched())
        EXPECT_TRUE(name == "ver" || name == "manifest.bundle" || name == "filler_0002.bin") << name;
}

TEST_F(LauncherRepairRestartTest, KilledWhileTheRepairIsMergedThenANormalStartIsCorrect) {
    InstallDamagedVersion2();
    // The repair's rebuild dies at its third record.
    LetTheChildDieInTheRebuild(3);
    server->ClearRequests();
    auto launcher = Launch();
    RunToGame(*launcher);
    ExpectDeviceHoldsVersion2();
    // The fetched files lay in place, checked: nothing comes again.
    EXPECT_EQ(Fetched(), (std::vector<std::string>{"ver"}));
}

}  // namespace
}  // namespace rovane::launcher::test
