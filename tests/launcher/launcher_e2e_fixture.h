// Shared set-up of the launcher's end-to-end tests: a published content set
// (version 1 shipped, version 2 on the server), a server on loopback that can
// hold a transfer, a device folder, and checks of what the device ends with.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/log.h"
#include "launcher/iupdater.h"
#include "tests/support/holding_server.h"
#include "tests/support/launcher_harness.h"
#include "tests/support/published_content.h"

namespace rovane::launcher::test {

// The built game assembly `assembly` (a file of the managed build folder),
// encrypted with `key` as the content build does.
std::string EncryptedAssembly(const std::string& assembly, const std::string& key);

// Records what the controller tells its listener.
class RecordingListener final : public launcher::IUpdater {
  public:
    void OnStart() override { events.push_back("start"); }
    void OnMessage(const std::string& msg) override { messages.push_back(msg); }
    void OnProgress(float progress) override { this->progress.push_back(progress); }
    void OnVersion(const std::string& ver) override { versions.push_back(ver); }
    void OnClear() override { events.push_back("clear"); }

    std::vector<std::string> events;
    std::vector<std::string> messages;
    std::vector<float> progress;
    std::vector<std::string> versions;
};

class LauncherE2ETest : public ::testing::Test {
  public:
    void Publish(const rovane::test_support::PublishOptions& options = {});
    // Starts the server on its port (a fixed one once chosen, so that a
    // server "coming back" is found at the same address).
    void StartServer();
    std::string BaseUrl() const;
    // A launcher on the device folder after its first frame, with the
    // recording listener attached.
    std::unique_ptr<rovane::test_support::LauncherHarness> Launch(int maxDownloads = 3);
    // Publishes version 2 with `fillers` filler files of 64 KiB, holds the
    // transfer of `held` at byte `holdAt`, and runs a launcher (one download
    // at a time) until that transfer has delivered its bytes; null (with a
    // failure) when it never gets there.
    std::unique_ptr<rovane::test_support::LauncherHarness> LaunchHeld(int fillers, const std::string& held,
                                                                      int64_t holdAt);
    // Bytes the download of `name` holds so far (0 when it is not queued).
    static int64_t ReceivedOf(rovane::test_support::LauncherHarness& launcher, const std::string& name);
    // Runs until the game scene is loaded.
    void RunToGame(rovane::test_support::LauncherHarness& launcher);

    std::string SavePath() const { return device + "/DLC/"; }
    // Paths asked of the server, below the platform folder ("ver", "res", ...),
    // but the side file of patches "ver.deltas" (a publication without patches
    // answers 404).
    std::vector<std::string> Fetched() const;
    // The device holds version 2: "ver" of version 2 and a data file whose
    // index lists every published file with its published bytes; no loose
    // downloads or temporary files are left beside it.
    void ExpectDeviceHoldsVersion2() const;
    std::string TemporaryPath(const std::string& name) const;

    base::CapturedLog log;
    base::TemporaryFolder root{"rovane-launcher-e2e"};
    std::string device = root / "device";
    rovane::test_support::PublishedContent content;
    std::unique_ptr<rovane::test_support::HoldingServer> server;
    int port = 0;
    RecordingListener listener;
    // Changes the launcher scene's settings of every Launch() (null: none).
    std::function<void(launcher::LauncherSettings&)> configure;
};

}  // namespace rovane::launcher::test
