// The launcher when downloads cannot go on: too little free space before
// they start, a disk that fills up while they run, a file the server keeps
// failing. The user is told what is wrong, retries are paced, and the update
// completes once the cause is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "base/files.h"
#include "base/format.h"
#include "engine/scene/scene_object.h"
#include "launcher/downloader.h"
#include "launcher/message_box.h"
#include "launcher/step.h"
#include "launcher/updater.h"
#include "tests/launcher/launcher_e2e_fixture.h"

namespace rovane::launcher::test {
namespace {

using launcher::Downloader;
using launcher::EventId;
using launcher::Step;

// What the first start on an empty device needs: the changed files, and the
// new data file that holds every published file.
int64_t NeededForTheFirstUpdate(const rovane::test_support::PublishedContent& content) {
    int64_t needed = 0;
    for (const std::string& name : content.changed)
        for (const auto& record : content.published)
            if (record.name == name) needed += record.len;
    for (size_t i = 1; i < content.published.size(); ++i) needed += content.published[i].len;
    return needed;
}

struct ShortageCase {
    const char* name;
    EventId answer;
};

class SpaceShortageTest : public LauncherE2ETest, public ::testing::WithParamInterface<ShortageCase> {};

TEST_P(SpaceShortageTest, TooLittleFreeSpaceIsADialogBeforeAnyDownload) {
    Publish();
    StartServer();
    auto launcher = Launch();
    int64_t free = 1000;
    launcher->updater()->freeSpace = [&free](const std::string&) { return std::optional<int64_t>(free); };
    ASSERT_TRUE(launcher->RunUntil([&] { return launcher->Dialog() != nullptr; }));
    auto dialog = launcher->Dialog();
    EXPECT_EQ(dialog->TitleText(), "Notice");
    EXPECT_EQ(dialog->ContentText(),
              base::Format("Not enough free space for the update: it needs {0}, 1000.00B is free",
                           Downloader::GetDisplaySize(NeededForTheFirstUpdate(content))));
    EXPECT_EQ(dialog->OkText(), "RETRY");
    EXPECT_EQ(dialog->NoText(), "EXIT");
    EXPECT_EQ(launcher->updater()->step(), Step::Prepared);
    EXPECT_EQ(Fetched(), (std::vector<std::string>{"ver"}));  // nothing downloaded yet

    free = int64_t{1} << 40;  // room was made
    dialog->HandleEvent(GetParam().answer);
    if (GetParam().answer == EventId::No) {
        launcher->RunFrames(5);
        EXPECT_TRUE(launcher->QuitRequested());
        EXPECT_EQ(Fetched(), (std::vector<std::string>{"ver"}));
        return;
    }
    RunToGame(*launcher);
    ExpectDeviceHoldsVersion2();
}

INSTANTIATE_TEST_SUITE_P(Answers, SpaceShortageTest,
                         ::testing::Values(ShortageCase{"Retry", EventId::Ok},
                                           ShortageCase{"Exit", EventId::No}),
                         [](const auto& info) { return std::string(info.param.name); });

// The disk fills up while the files arrive: after a few paced retries the
// downloads stop and the dialog says what the update needs and what is free;
// once there is room, RETRY resumes from what was written.
TEST_F(LauncherE2ETest, ADiskThatFillsUpWhileDownloadingStopsWithWhatIsNeededAndFree) {
    rovane::test_support::PublishOptions options;
    options.fillerFiles = 2;
    options.fillerSize = 256 * 1024;
    Publish(options);
    StartServer();
    auto launcher = Launch(1);
    bool full = false;
    bool roomMade = false;
    launcher->updater()->freeSpace = [&full](const std::string&) {
        return std::optional<int64_t>(full ? 4096 : int64_t{1} << 40);
    };
    // Room for the first 100 KiB of each file, then the disk is full.
    launcher->downloader()->writeFault = [&](const launcher::Download& download, size_t) {
        if (roomMade || download.position < 100 * 1024) return 0;
        full = true;
        return ENOSPC;
    };
    ASSERT_TRUE(launcher->RunUntil([&] { return launcher->Dialog() != nullptr; }));
    auto dialog = launcher->Dialog();
    const std::string prefix = "Not enough free space for the update: it needs ";
    ASSERT_EQ(dialog->ContentText().rfind(prefix, 0), 0u) << dialog->ContentText();
    EXPECT_NE(dialog->ContentText().find(", 4.00KB is free"), std::string::npos) << dialog->ContentText();
    EXPECT_EQ(dialog->OkText(), "RETRY");
    EXPECT_EQ(launcher->updater()->step(), Step::Download);
    EXPECT_FALSE(launcher->downloader()->started());
    // The first failure and three retries that failed the same way, paced.
    const std::string filler = "filler_0000.bin";
    EXPECT_EQ(server->RequestsFor("DLC/Android/" + filler).size(), 4u);
    const size_t asked = server->Requests().size();
    launcher->RunFrames(60 * 60);  // a minute: nothing more is asked while the dialog waits
    EXPECT_EQ(server->Requests().size(), asked);

    roomMade = true;
    full = false;
    dialog->HandleEvent(EventId::Ok);
    RunToGame(*launcher);
    auto resumed = server->RequestsFor("DLC/Android/" + filler);
    ASSERT_GE(resumed.size(), 5u);
    EXPECT_NE(resumed[4].range.value_or(""), "bytes=0-");  // resumed from what was written
    ExpectDeviceHoldsVersion2();
}

// A file the server keeps failing: the retries are paced (waits that double),
// and after a few the dialog says what fails; the retry after the server was
// mended completes the update.
TEST_F(LauncherE2ETest, AFileThatKeepsFailingIsADialogThatSaysWhatFails) {
    Publish();
    const std::string name = content.changed.front();
    const std::string published = content.platformFolder + "/" + name;
    std::filesystem::rename(published, published + ".away");
    StartServer();
    auto launcher = Launch();
    ASSERT_TRUE(launcher->RunUntil([&] { return launcher->Dialog() != nullptr; }));
    auto dialog = launcher->Dialog();
    EXPECT_EQ(dialog->ContentText(), "The download keeps failing：HTTP/1.1 404 Not Found");
    EXPECT_EQ(dialog->OkText(), "RETRY");
    EXPECT_EQ(dialog->NoText(), "EXIT");
    EXPECT_EQ(server->RequestsFor("DLC/Android/" + name).size(), 4u);
    // Waits of at least half of 1, 2 and 4 seconds came between the four requests.
    EXPECT_GE(launcher->engine().realtimeSinceStartup(), 3.5);

    std::filesystem::rename(published + ".away", published);
    dialog->HandleEvent(EventId::Ok);
    RunToGame(*launcher);
    ExpectDeviceHoldsVersion2();
}

TEST_F(LauncherE2ETest, ExitOnTheRepeatedFailureDialogQuits) {
    Publish();
    const std::string published = content.platformFolder + "/" + content.changed.front();
    std::filesystem::remove(published);
    StartServer();
    auto launcher = Launch();
    ASSERT_TRUE(launcher->RunUntil([&] { return launcher->Dialog() != nullptr; }));
    launcher->Dialog()->HandleEvent(EventId::No);
    launcher->RunFrames(5);
    EXPECT_TRUE(launcher->QuitRequested());
    EXPECT_FALSE(launcher->GameSceneLoaded());
}

}  // namespace
}  // namespace rovane::launcher::test
