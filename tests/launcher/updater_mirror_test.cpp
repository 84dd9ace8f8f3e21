// Several download servers: a base URL that lists mirrors. The first one down
// and the second serving, the update completes from the second; a mirror
// that lacks the files makes each record go on to the next mirror, and once
// it has failed SKIP_AFTER times it is skipped; with both down the user gets
// the usual dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "launcher/message_box.h"
#include "launcher/mirror_list.h"
#include "launcher/updater.h"
#include "launcher/versions.h"
#include "tests/launcher/launcher_e2e_fixture.h"

namespace rovane::launcher::test {
namespace {

using launcher::MirrorList;

class UpdaterMirrorTest : public LauncherE2ETest {
  public:
    // A base URL where nothing listens.
    std::string DeadUrl() {
        rovane::test_support::HoldingServer dead(content.serverFolder);
        const int deadPort = dead.Start();
        dead.Stop();
        return rovane::test_support::PublishedContent::BaseUrl(
            base::Format("http://127.0.0.1:{0}/", deadPort));
    }
    void UseMirrors(std::vector<std::string> urls) {
        configure = [urls](launcher::LauncherSettings& settings) {
            settings.baseURL.clear();
            for (const std::string& url : urls)
                settings.baseURL += (settings.baseURL.empty() ? "" : ",") + url;
        };
    }
};

TEST_F(UpdaterMirrorTest, TheFirstMirrorDownTheSecondServesTheWholeUpdate) {
    Publish();
    StartServer();
    UseMirrors({DeadUrl(), BaseUrl()});
    auto launcher = Launch();
    ASSERT_NE(launcher->updater(), nullptr);
    EXPECT_EQ(launcher->updater()->mirrors().size(), 2u);
    RunToGame(*launcher);
    ExpectDeviceHoldsVersion2();
    // Every file came from the second mirror, once.
    std::vector<std::string> expected = content.changed;
    expected.push_back("ver");
    std::vector<std::string> fetched = Fetched();
    std::sort(fetched.begin(), fetched.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(fetched, expected);
}

TEST_F(UpdaterMirrorTest, ARecordThatFailsOnOneMirrorGoesOnWithTheNextAndAFailingMirrorIsSkipped) {
    rovane::test_support::PublishOptions options;
    options.fillerFiles = 8;
    options.fillerSize = 16 * 1024;
    Publish(options);
    StartServer();
    // The first mirror publishes the record but none of the files.
    const std::string partial = root / "partial";
    const std::string partialPlatform = partial + "/DLC/Android";
    base::CreateDirectories(partialPlatform);
    std::filesystem::copy_file(content.platformFolder + "/ver", partialPlatform + "/ver");
    rovane::test_support::HoldingServer first(partial);
    const int firstPort = first.Start();
    UseMirrors(
        {rovane::test_support::PublishedContent::BaseUrl(base::Format("http://127.0.0.1:{0}/", firstPort)),
         BaseUrl()});
    auto launcher = Launch(1);
    bool skipped = false;
    ASSERT_TRUE(launcher->RunUntil([&] {
        if (auto* updater = launcher->updater()) skipped = skipped || updater->mirrors().Skipped(0);
        return launcher->GameSceneLoaded();
    }));
    EXPECT_TRUE(skipped);
    ExpectDeviceHoldsVersion2();
    // The first mirror was asked for the record and for files until it had
    // failed SKIP_AFTER times in a row; the rest went to the second at once.
    std::vector<std::string> askedFirst;
    // (The side file of patches is asked of the mirror that served the
    // record; its 404 counts as no patches, not as a failure of the mirror.)
    for (const auto& seen : first.Requests())
        if (seen.path != "DLC/Android/ver.deltas") askedFirst.push_back(seen.path);
    ASSERT_FALSE(askedFirst.empty());
    EXPECT_EQ(askedFirst.front(), "DLC/Android/ver");
    EXPECT_EQ(askedFirst.size(), 1u + MirrorList::SKIP_AFTER) << ::testing::PrintToString(askedFirst);
    // Each changed file reached the device from the second mirror.
    for (const std::string& name : content.changed) {
        EXPECT_FALSE(server->RequestsFor("DLC/Android/" + name).empty()) << name;
    }
    // The launcher goes first: its kept-alive connections close, so the server stops at once.
    launcher.reset();
    first.Stop();
}

TEST_F(UpdaterMirrorTest, BothMirrorsDownAskToRetryOrQuit) {
    Publish();
    StartServer();
    const std::string second = DeadUrl();
    UseMirrors({DeadUrl(), second});
    auto launcher = Launch();
    ASSERT_TRUE(launcher->RunUntil([&] { return launcher->Dialog() != nullptr; }));
    auto dialog = launcher->Dialog();
    const std::string prefix = "Failed to obtain the server version. Procedure：";
    EXPECT_EQ(dialog->TitleText(), "Notice");
    EXPECT_EQ(dialog->ContentText().rfind(prefix, 0), 0u) << dialog->ContentText();
    EXPECT_EQ(dialog->OkText(), "RETRY");
    EXPECT_EQ(dialog->NoText(), "EXIT");
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_FALSE(base::FileExists(SavePath() + "ver"));
}

}  // namespace
}  // namespace rovane::launcher::test
