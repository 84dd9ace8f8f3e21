// `rovane run` with its device folder on a small file system of its own.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/files.h"
#include "script/hotfix/dll_mgr.h"
#include "tests/support/command_runner.h"
#include "tests/support/published_content.h"
#include "tools/server/download_server.h"

// Last: it defines names that other headers use.
#include <sys/mount.h>

namespace rovane::app {

namespace {

using rovane::test_support::CommandResult;
using rovane::test_support::RunRovane;

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A device folder on a small file system: the update does not fit, and the
// dialog says so with the figures the file system gives, before any file is
// fetched; "ok" retries a few times and gives up with that reason. Needs the
// right to mount a tmpfs (root); skipped without it.
TEST(RunCommandDiskTest, AnUpdateThatDoesNotFitOnTheDiskIsReportedWithBothFigures) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder{"rovane-run-disk"};
    rovane::test_support::PublishOptions options;
    options.fillerFiles = 2;
    options.fillerSize = 128 * 1024;
    auto content = rovane::test_support::Publish(folder / "content", options);
    const std::string device = folder / "device";
    base::CreateDirectories(device);
    if (::mount("tmpfs", device.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{device};
    tools::DownloadServer server(content.serverFolder);
    std::mutex mutex;
    std::vector<std::string> requests;
    server.SetLogger([&](const std::string& line) {
        std::lock_guard lock(mutex);
        requests.push_back(line);
    });
    server.Start();
    rovane::test_support::RunSettings settings;
    settings.timeout = std::chrono::seconds(60);
    // A key, so that the run is not refused before it starts (the game is never reached).
    settings.environment = {{script::DLLMgr::KEY_VARIABLE, std::string("0123456789abcdef")}};
    CommandResult result = RunRovane(
        {"run", "--base-url", server.BaseUrl() + "DLC/", "--data", device, "--shipped", content.shippedFolder,
         "--platform", "Android", "--ui", "headless", "--answer", "ok", "--play", "0"},
        settings);
    server.Stop();
    ASSERT_NE(result.exitCode, -1) << "still running after a minute";
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_EQ(Count(result.out, "[dialog] Notice: Not enough free space for the update: it needs "), 4u)
        << result.out;
    EXPECT_NE(result.out.find(" is free [RETRY] [EXIT]"), std::string::npos) << result.out;
    EXPECT_NE(
        result.err.find("gave up after 3 automatic answers to the dialog \"Notice: Not enough free space"),
        std::string::npos)
        << result.err;
    std::lock_guard lock(mutex);
    for (const std::string& line : requests) {
        EXPECT_NE(line.find("/ver "), std::string::npos) << "downloaded although it cannot fit: " << line;
    }
}

}  // namespace

}  // namespace rovane::app
