/*
 * Drives a real launcher from its start towards the game scene against a local server, and checks
 * the outcome by what the user sees, what the server was asked and what lies on the device. Most
 * tests publish content, start the server, launch and run frames until the game or a dialog
 * appears; damage to the published files is done before the server starts. LaunchHeld replaces
 * those steps where a download has to stand still half-way, and server->Release() lets it go on.
 * The log, the recorded requests and the device folder outlive a single launcher, so tests with
 * several phases clear the first two between them and use the third to carry state into the next
 * start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "assets/assets.h"
#include "base/files.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "engine/scene/scene_object.h"
#include "formats/utility.h"
#include "formats/version_file.h"
#include "launcher/downloader.h"
#include "launcher/message_box.h"
#include "launcher/step.h"
#include "launcher/updater.h"
#include "launcher/versions.h"
#include "tests/launcher/launcher_e2e_fixture.h"
#include "tests/support/log_search.h"

namespace rovane::launcher::test {
namespace {

using launcher::EventId;
using launcher::Step;
using rovane::test_support::PublishedContent;

// Counts exact matches, so a file requested twice counts as 2. The cast turns the signed result of
// std::count into the unsigned type that the 0u and 1u in the expectations have.
size_t Count(const std::vector<std::string>& items, const std::string& item) {
    return static_cast<size_t>(std::count(items.begin(), items.end(), item));
}

// Takes a copy, so the caller's list keeps its order. Sorting makes a comparison independent of
// the order in which parallel downloads were asked for, but keeps repeats: {"a", "a", "ver"} still
// differs from {"a", "ver"}.
std::vector<std::string> Sorted(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    return items;
}

TEST_F(LauncherE2ETest, FirstStartOnAnEmptyDeviceCopiesTheShippedDataAndDownloadsOnlyTheChanges) {
    Publish();
    StartServer();
    auto launcher = Launch();
    RunToGame(*launcher);

    // Version 2's scene is the one that loaded, and the game start-up ran.
    EXPECT_NE(engine::SceneObject::Find(PublishedContent::V2_MARKER), nullptr);
    EXPECT_TRUE(log.Contains("OnComplete"));
    // A device without a record counts as version -1 and the shipped record is version 1. The same
    // pair appears in the warning checked next, which here is part of a normal first start.
    EXPECT_TRUE(log.Contains("V1 vs V2: -1 vs 1"));
    EXPECT_TRUE(log.Contains(base::LogLevel::Warning, "Local version higher than Online: 1 -1"));
    EXPECT_TRUE(log.Contains("OnMessage:Copying files " + SavePath() + "res"));
    // The shipped data file was copied, so only the changed files came from the server, once each.
    std::vector<std::string> expected = content.changed;
    // The server's record is a request of its own and is not listed in content.changed.
    expected.push_back("ver");
    EXPECT_EQ(Sorted(Fetched()), Sorted(expected));
    ExpectDeviceHoldsVersion2();
    EXPECT_EQ(listener.versions, (std::vector<std::string>{"Version: v1.0.0res2"}));
    // The comparison is exact on purpose: the listener has to receive a full 1.0, and a last
    // report of 0.99 would fail.
    EXPECT_NE(std::find(listener.progress.begin(), listener.progress.end(), 1.0f), listener.progress.end());
    EXPECT_TRUE(std::find(listener.messages.begin(), listener.messages.end(), "Update complete") !=
                listener.messages.end());
}

// The downloads wait for the merge at their temporary paths; when the merge
// fails they become loose files, which win over the old data file.
TEST_F(LauncherE2ETest, AFailedMergeLeavesTheDownloadsAsLooseFilesAndVersion2Plays) {
    Publish();
    StartServer();
    auto launcher = Launch();
    // The hook throws at the first copy of the rebuild, so the merge fails after the downloads
    // have arrived. It has to be in place before the frames of RunToGame get that far.
    launcher::Versions::Disk().beforeCopy = [](const formats::VFile&) {
        throw std::runtime_error("injected failure of the rebuild");
    };
    RunToGame(*launcher);
    // The hook hangs on Versions::Disk(), which is reached through the class and not through this
    // launcher, so it is removed here to keep it out of later tests.
    launcher::Versions::Disk().beforeCopy = nullptr;
    EXPECT_TRUE(log.Contains(base::LogLevel::Exception, "injected failure of the rebuild"));
    EXPECT_NE(engine::SceneObject::Find(PublishedContent::V2_MARKER), nullptr);
    // Two checks per file: the bytes at the final path equal the published ones, and the temporary
    // file is gone, which shows that the download was moved and not left behind as a second copy.
    for (const std::string& name : content.changed) {
        EXPECT_EQ(base::ReadFile(SavePath() + name), base::ReadFile(content.platformFolder + "/" + name))
            << name;
        EXPECT_FALSE(base::FileExists(TemporaryPath(name))) << name;
    }
}

TEST_F(LauncherE2ETest, SecondStartFindsEveryFileCurrentAndCompletesFromPrepared) {
    Publish();
    StartServer();
    {
        // The inner scope ends the first launcher before the second one starts on the same device
        // folder.
        auto first = Launch();
        RunToGame(*first);
    }
    // Requests and log lines of the first run would satisfy or spoil the checks below, so both are
    // emptied between the runs.
    server->ClearRequests();
    log.Clear();
    auto second = Launch();
    // The check runs in the controller's first frames; stop once it completed.
    ASSERT_TRUE(second->RunUntil([&] { return log.Contains("OnComplete"); }));
    EXPECT_EQ(second->updater()->step(), Step::Prepared);
    // No records means that nothing was queued for download, which fits a step that is Prepared at
    // completion and not Download.
    EXPECT_TRUE(second->downloader()->records().empty());
    EXPECT_TRUE(log.Contains("Begin Prepared"));
    // The device already holds a current record, so the copy of the shipped data must not run
    // again.
    EXPECT_FALSE(log.Contains("UpdateCopy " + launcher::Updater::GetBasePath()));
    RunToGame(*second);
    EXPECT_EQ(Fetched(), (std::vector<std::string>{"ver"}));
    ExpectDeviceHoldsVersion2();
}

// Development mode plays the project's own files: the server is never asked.
TEST_F(LauncherE2ETest, DevelopmentModeGoesToTheGameSceneWithoutAskingTheServer) {
    Publish();
    StartServer();
    // Set before Launch, so that the launcher starts with development mode on.
    configure = [](launcher::LauncherSettings& settings) { settings.development = true; };
    auto launcher = Launch();
    ASSERT_TRUE(launcher->RunUntil([&] { return log.Contains("OnMessage:Initializing"); }, 200));
    // A request could still follow the message, so another 20 frames give it time to show up
    // before the list is expected to be empty.
    for (int frame = 0; frame < 20; ++frame) launcher->Frame();
    // The streamed operand is evaluated when the expectation fails, which means the list has an
    // entry, so front() is not called on an empty list.
    EXPECT_TRUE(Fetched().empty()) << Fetched().front();
    EXPECT_FALSE(log.Contains("OnMessage:Obtaining version information..."));
    EXPECT_FALSE(assets::Assets::Loader().runtimeMode);
}

TEST_F(LauncherE2ETest, ShippedLooseFilesAreCopiedOneByOneAndTheMissingDataFileIsDownloadedWhole) {
    Publish();
    // An app that ships loose files and no data file: its record starts with them.
    const std::string shipped = root / "shipped-loose";
    // Builds a shipped edition by hand: three small files and a version 1 record that gives the
    // name, length and hash of each.
    base::CreateDirectories(shipped);
    formats::VersionFile record;
    record.version = 1;
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
        const std::string bytes = std::string("shipped ") + name;
        base::WriteFileAtomic(shipped + "/" + name, bytes);
        formats::VFile file;
        file.name = name;
        file.len = static_cast<int64_t>(bytes.size());
        // The hash is taken from the file on disk, so the file has to be written first.
        file.hash = formats::Utility::GetFileCRC32Hash(shipped + "/" + name);
        record.files.push_back(std::move(file));
    }
    record.WriteFile(shipped + "/ver");
    // Replaces the published shipped folder before Launch, so this launcher finds the loose files
    // and no "res".
    content.shippedFolder = shipped;
    StartServer();
    auto launcher = Launch();
    RunToGame(*launcher);

    // A file that was not copied reads as "" and fails against "shipped a.bin".
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
        EXPECT_EQ(base::ReadFile(SavePath() + name).value_or(""), std::string("shipped ") + name);
    }
    // The message after each copy counts the files done before it.
    std::vector<std::string> copying;
    for (const auto& message : listener.messages)
        if (message.rfind("Copying files", 0) == 0) copying.push_back(message);
    // With three files the counter runs 0/3, 1/3, 2/3. There is no 3/3, because a message carries
    // the count from before its own copy.
    EXPECT_EQ(copying,
              (std::vector<std::string>{"Copying files：0/3", "Copying files：1/3", "Copying files：2/3"}));
    // Stops the test here if there are fewer than three reports, since the next check reads
    // begin() + 3.
    ASSERT_GE(listener.progress.size(), 3u);
    // The first three reports are the copy's, in step with the messages: 0, 1/3 and 2/3. Later
    // reports belong to later steps and are left out of the comparison.
    EXPECT_EQ(std::vector<float>(listener.progress.begin(), listener.progress.begin() + 3),
              (std::vector<float>{0.0f, 1.0f / 3.0f, 2.0f / 3.0f}));
    // Without a data file on the device only the whole data file is fetched.
    EXPECT_EQ(Fetched(), (std::vector<std::string>{"ver", "res"}));
    EXPECT_FALSE(log.Contains("i = 1 count"));
    EXPECT_NE(engine::SceneObject::Find(PublishedContent::V2_MARKER), nullptr);
}

TEST_F(LauncherE2ETest, ShippedRecordNewerThanTheServersCompletesWithoutDownloads) {
    Publish();
    // The server still publishes an older edition: version 0.
    {
        // Opening for reading and writing keeps the rest of the record; the write replaces its
        // first four bytes, which hold the version. The enclosing block closes the stream, so the
        // change is on disk before the server starts.
        std::fstream ver(content.platformFolder + "/ver", std::ios::in | std::ios::out | std::ios::binary);
        const char zero[4] = {0, 0, 0, 0};
        ver.write(zero, 4);
    }
    StartServer();
    auto launcher = Launch();
    RunToGame(*launcher);
    EXPECT_TRUE(log.Contains("Local is newer, no need update"));
    // The check ends at the version comparison, 1 on the device's side against 0 on the server's,
    // before the step that logs this line is finished.
    EXPECT_FALSE(log.Contains("== End RequestVersions =="));
    EXPECT_EQ(Fetched(), (std::vector<std::string>{"ver"}));
    // The shipped edition is what plays.
    EXPECT_EQ(engine::SceneObject::Find(PublishedContent::V2_MARKER), nullptr);
}

// One answer to a retry-or-quit dialog. The name becomes the suffix of the test's name, and the
// answer is the event handed to the dialog. ServerDownTest and OfflineTest share it.
struct ServerDownCase {
    const char* name;
    EventId answer;
};

class ServerDownTest : public LauncherE2ETest, public ::testing::WithParamInterface<ServerDownCase> {};

// A first full run brings the device to version 2, so the second launcher fails with a complete
// edition already in place. After RETRY that leaves only the record to fetch.
TEST_P(ServerDownTest, AServerThatIsDownAsksToRetryOrQuit) {
    Publish();
    StartServer();
    {
        auto first = Launch();
        RunToGame(*first);
    }
    // The server goes down; it comes back at the same address later.
    server->Stop();
    auto launcher = Launch();
    ASSERT_TRUE(launcher->RunUntil([&] { return launcher->Dialog() != nullptr; }));
    auto dialog = launcher->Dialog();
    const std::string prefix = "Failed to obtain the server version. Procedure：";
    EXPECT_EQ(dialog->TitleText(), "Notice");
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with the prefix.
    EXPECT_EQ(dialog->ContentText().rfind(prefix, 0), 0u);
    EXPECT_GT(dialog->ContentText().size(), prefix.size());  // the request's error text follows
    EXPECT_EQ(dialog->OkText(), "RETRY");
    EXPECT_EQ(dialog->NoText(), "EXIT");
    // The failed fetch left the device's record as it was.
    EXPECT_EQ(launcher::Versions::LoadVersion(SavePath() + "ver"), 2);

    // The server is back for both answers. In the EXIT case the empty request list therefore comes
    // from quitting and not from a server that could not be reached.
    StartServer();
    server->ClearRequests();
    dialog->HandleEvent(GetParam().answer);
    if (GetParam().answer == EventId::No) {
        // EXIT quits; the waiting check ends with it.
        launcher->RunFrames(5);
        EXPECT_TRUE(launcher->QuitRequested());
        EXPECT_TRUE(log.Contains("Quit"));
        EXPECT_TRUE(Fetched().empty());
        return;
    }
    RunToGame(*launcher);
    EXPECT_FALSE(launcher->QuitRequested());
    // The device was at version 2 before the failure, so the retried check asks for the record and
    // finds no file to download.
    EXPECT_EQ(Fetched(), (std::vector<std::string>{"ver"}));
    ExpectDeviceHoldsVersion2();
}

INSTANTIATE_TEST_SUITE_P(Answers, ServerDownTest,
                         ::testing::Values(ServerDownCase{"Retry", EventId::Ok},
                                           ServerDownCase{"Exit", EventId::No}),
                         [](const auto& info) { return std::string(info.param.name); });

// A device without a network asks to retry or quit before any server is
// asked; RETRY once the network is back runs the whole update.
class OfflineTest : public LauncherE2ETest, public ::testing::WithParamInterface<ServerDownCase> {};

// Builds the harness by hand instead of calling Launch, because the missing network has to be set
// between construction and Start.
TEST_P(OfflineTest, ADeviceWithoutANetworkAsksToRetryOrQuit) {
    Publish();
    StartServer();
    rovane::test_support::LauncherRunOptions options;
    options.baseURL = BaseUrl();
    options.shippedFolder = content.shippedFolder;
    options.dataFolder = device;
    rovane::test_support::LauncherHarness launcher(options);
    launcher.reachability().value = engine::InternetReachability::NotReachable;
    launcher.Start();
    ASSERT_TRUE(launcher.RunUntil([&] { return launcher.Dialog() != nullptr; }));
    auto dialog = launcher.Dialog();
    EXPECT_EQ(dialog->TitleText(), "NOTICE");
    EXPECT_EQ(dialog->ContentText(), "Check the network connection status");
    EXPECT_EQ(dialog->OkText(), "RETRY");
    EXPECT_EQ(dialog->NoText(), "EXIT");
    // The server is running at this point, so an empty list shows that the network is looked at
    // before a request is made.
    EXPECT_TRUE(Fetched().empty());

    if (GetParam().answer == EventId::No) {
        dialog->HandleEvent(EventId::No);
        launcher.RunFrames(5);
        EXPECT_TRUE(launcher.QuitRequested());
        EXPECT_TRUE(Fetched().empty());
        return;
    }
    // The network returns before the answer is given, so the retry finds it reachable and does not
    // meet the same state again.
    launcher.reachability().value = engine::InternetReachability::ReachableViaLocalAreaNetwork;
    dialog->HandleEvent(EventId::Ok);
    RunToGame(launcher);
    EXPECT_FALSE(launcher.QuitRequested());
    ExpectDeviceHoldsVersion2();
}

INSTANTIATE_TEST_SUITE_P(Answers, OfflineTest,
                         ::testing::Values(ServerDownCase{"Retry", EventId::Ok},
                                           ServerDownCase{"Exit", EventId::No}),
                         [](const auto& info) { return std::string(info.param.name); });

// The network goes away while a download is half-way; the downloads stop,
// the dialog asks, and they resume from the temporary file either when the
// user answers "sure" or when the network comes back by itself.
struct NetworkLossCase {
    const char* name;
    // True answers the dialog with "sure" once the network is back; false leaves the dialog open,
    // and the return of the network has to resume the downloads and close it.
    bool answerSure;
};

class NetworkLossTest : public LauncherE2ETest, public ::testing::WithParamInterface<NetworkLossCase> {};

TEST_P(NetworkLossTest, DownloadsStopAndResumeFromTheirTemporaryFiles) {
    const std::string held = "filler_0001.bin";
    // The server sends 32 KiB of this file and then holds the transfer, so the network is lost at
    // a known byte.
    auto launcher = LaunchHeld(3, held, 32 * 1024);
    ASSERT_NE(launcher, nullptr);
    const std::string temporary = TemporaryPath(held);
    EXPECT_EQ(launcher->updater()->step(), Step::Download);

    launcher->reachability().value = engine::InternetReachability::NotReachable;
    ASSERT_TRUE(launcher->RunUntil([&] { return launcher->Dialog() != nullptr; }, 200));
    auto dialog = launcher->Dialog();
    EXPECT_EQ(dialog->ContentText(),
              "Unable to find network, please make sure the phone is connected to the Internet");
    EXPECT_EQ(dialog->OkText(), "sure");
    EXPECT_EQ(dialog->NoText(), "exit");
    EXPECT_TRUE(log.Contains("== Enter OnReachablityChanged =="));
    // Stopped: the held transfer was given up, its temporary file kept.
    EXPECT_EQ(base::FileLength(temporary).value_or(0), 32 * 1024);
    // Focus changes are ignored while the network change is being handled.
    launcher->engine().application().SetFocus(false);
    // The same dialog must still be showing afterwards: neither a second one nor a closed one is
    // accepted.
    launcher->engine().application().SetFocus(true);
    EXPECT_EQ(launcher->Dialog(), dialog);
    // Release comes before the network returns, so that the resumed transfer can finish. The
    // requests are cleared so that the first one found below is the resumed one.
    server->Release();
    server->ClearRequests();

    launcher->reachability().value = engine::InternetReachability::ReachableViaCarrierDataNetwork;
    if (GetParam().answerSure) {
        dialog->HandleEvent(EventId::Ok);
    }
    RunToGame(*launcher);
    // Without an answer, this log line shows that the change of network itself started the
    // downloads again.
    if (!GetParam().answerSure) {
        EXPECT_TRUE(log.Contains("== OnReachablityChanged to start =="));
    }
    EXPECT_EQ(launcher->Dialog(), nullptr);
    auto resumed = server->RequestsFor("DLC/Android/" + held);
    ASSERT_FALSE(resumed.empty());
    // 32 * 1024 is 32768 bytes on disk, numbered 0 to 32767, so the resumed request starts at byte
    // 32768, the first one missing.
    EXPECT_EQ(resumed.front().range.value_or(""), "bytes=32768-");
    // A file that was complete before the loss must not be asked for again.
    EXPECT_EQ(Count(Fetched(), "filler_0000.bin"), 0u);
    ExpectDeviceHoldsVersion2();
}

INSTANTIATE_TEST_SUITE_P(Resumption, NetworkLossTest,
                         ::testing::Values(NetworkLossCase{"AnsweredSure", true},
                                           NetworkLossCase{"NetworkCameBack", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LauncherE2ETest, ClearAskedAndCancelledChangesNothingClearedKeepsTheSavesAndStartsAgainFromTheCopy) {
    auto launcher = LaunchHeld(2, "filler_0000.bin", 1024);
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->updater()->step(), Step::Download);
    auto* updater = launcher->updater();

    // Clear() only opens the dialog. The data goes when the answer arrives, so Clear() and
    // HandleEvent are separate steps in both halves of this test.
    updater->Clear();
    auto ask = launcher->Dialog();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->ContentText(), "Clear all the downloaded data, please Confirm！");
    EXPECT_EQ(ask->OkText(), "Clear");
    EXPECT_EQ(ask->NoText(), "Cancel");
    ask->HandleEvent(EventId::No);
    EXPECT_EQ(updater->step(), Step::Download);
    EXPECT_TRUE(base::FileExists(SavePath() + "res"));
    // Cancelling raises no "clear" event; together with the count of 1 further down, this ties the
    // event to the confirmed clear.
    EXPECT_EQ(Count(listener.events, "clear"), 0u);

    // The value is saved to its file before the clear and later read back through a new
    // Preferences object. This launcher's own object would still hold 7 in memory even if the file
    // were gone.
    engine::Preferences& saves = launcher->engine().playerPrefs();
    saves.SetInt("best", 7);
    ASSERT_TRUE(saves.Save());
    updater->Clear();
    launcher->Dialog()->HandleEvent(EventId::Ok);
    EXPECT_EQ(updater->step(), Step::Wait);
    // The whole save folder is removed, not just the files in it.
    EXPECT_FALSE(base::DirectoryExists(SavePath()));
    // The game's saves are no downloaded data.
    EXPECT_EQ(engine::Preferences(saves.filePath()).GetInt("best"), 7);
    EXPECT_EQ(Count(listener.events, "clear"), 1u);
    EXPECT_TRUE(launcher->downloader()->records().empty());
    // In step Wait focus changes have no effect.
    log.Clear();
    // Lost and regained focus is the pair that restarts downloads in step Download, so the same
    // pair is used to show that it does nothing here.
    launcher->engine().application().SetFocus(false);
    launcher->engine().application().SetFocus(true);
    launcher->RunFrames(3);
    EXPECT_FALSE(log.Contains("Checking:   _step: Wait"));
    EXPECT_TRUE(std::find(listener.messages.begin(), listener.messages.end(), "Data Clear Completed") !=
                listener.messages.end());

    // The held file is downloaded again after the clear, so the server has to let it through or
    // the run would stop at the same byte.
    server->Release();
    // Emptied again so that the "Checking" line below can come only from StartUpdate. An explicit
    // start does leave step Wait, unlike a change of focus.
    log.Clear();
    updater->StartUpdate();
    EXPECT_TRUE(log.Contains("Checking:   _step: Wait"));
    // With the save folder gone, the update begins at the copy of the shipped data and not at the
    // downloads.
    EXPECT_TRUE(log.Contains("RequestCopy"));
    RunToGame(*launcher);
    ExpectDeviceHoldsVersion2();
}

TEST_F(LauncherE2ETest, FocusLostStopsTheDownloadsAndRegainedResumesThem) {
    const std::string held = "filler_0000.bin";
    auto launcher = LaunchHeld(2, held, 20000);
    ASSERT_NE(launcher, nullptr);

    launcher->engine().application().SetFocus(false);
    // Checked with no frame in between: the downloads stop inside the focus call itself, and the
    // 20000 bytes received so far stay on disk.
    EXPECT_EQ(base::FileLength(TemporaryPath(held)).value_or(0), 20000);
    server->Release();
    server->ClearRequests();
    launcher->RunFrames(5);
    EXPECT_TRUE(server->RequestsFor("DLC/Android/" + held).empty());  // stopped: nothing asked meanwhile

    launcher->engine().application().SetFocus(true);
    RunToGame(*launcher);
    auto resumed = server->RequestsFor("DLC/Android/" + held);
    // Exactly one request: regaining focus resumes the file once and does not start it a second
    // time.
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed.front().range.value_or(""), "bytes=20000-");
    ExpectDeviceHoldsVersion2();
}

TEST_F(LauncherE2ETest, AChangeBetweenReachableKindsRestartsTheDownloads) {
    const std::string held = "filler_0000.bin";
    auto launcher = LaunchHeld(2, held, 10000);
    ASSERT_NE(launcher, nullptr);
    // The request that LaunchHeld caused is dropped, so the first entry for the held file is the
    // one made after the change.
    server->ClearRequests();
    launcher->reachability().value = engine::InternetReachability::ReachableViaCarrierDataNetwork;
    ASSERT_TRUE(launcher->RunUntil([&] { return log.Contains("== OnReachablityChanged to start =="); }, 200));
    // The device stayed reachable throughout, so the restart happens without asking the user.
    EXPECT_EQ(launcher->Dialog(), nullptr);
    server->Release();
    RunToGame(*launcher);
    auto again = server->RequestsFor("DLC/Android/" + held);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front().range.value_or(""), "bytes=10000-");
    ExpectDeviceHoldsVersion2();
}

TEST_F(LauncherE2ETest, DownloadsThatFinishAfterTheControllerIsDestroyedDoNotReachIt) {
    const std::string held = "filler_0000.bin";
    auto launcher = LaunchHeld(2, held, 10000);
    ASSERT_NE(launcher, nullptr);
    engine::Object::Destroy(launcher->updater());
    // The destruction is complete after a frame has run, so updater() is checked for null only
    // then.
    launcher->Frame();
    ASSERT_EQ(launcher->updater(), nullptr);
    server->Release();
    auto* downloader = launcher->downloader();
    ASSERT_NE(downloader, nullptr);
    // With an empty list the loop below would succeed at once without a single download, so the
    // records are required to exist first.
    ASSERT_FALSE(downloader->records().empty());
    // Every queued file fetched and checked: the downloader has finished its list.
    ASSERT_TRUE(launcher->RunUntil([&] {
        for (const auto& record : downloader->records())
            if (!record.succeeded) return false;
        return true;
    }));
    // A completion that arrives late gets five more frames to reach the destroyed controller
    // before the log is checked.
    launcher->RunFrames(5);
    EXPECT_FALSE(log.Contains("OnComplete"));
    EXPECT_FALSE(launcher->GameSceneLoaded());
}

TEST_F(LauncherE2ETest, AnAssetLoaderThatCannotInitialiseShowsTheErrorAndQuits) {
    rovane::test_support::PublishOptions options;
    // The files download as usual, but without the manifest the asset loader fails to start, which
    // leads to the dialog.
    options.leaveOutManifest = true;
    Publish(options);
    StartServer();
    auto launcher = Launch();
    ASSERT_TRUE(launcher->RunUntil([&] { return launcher->Dialog() != nullptr; }));
    auto dialog = launcher->Dialog();
    EXPECT_EQ(dialog->TitleText(), "Notice");
    EXPECT_EQ(dialog->ContentText().rfind("Initialization exception：", 0), 0u);
    EXPECT_EQ(dialog->OkText(), "Confirm");
    EXPECT_EQ(dialog->NoText(), "Cancel");
    // The dialog waits for its answer before anything quits. "Cancel" then quits as well, since
    // there is no game to go on to.
    EXPECT_FALSE(launcher->QuitRequested());
    dialog->HandleEvent(EventId::No);
    launcher->Frame();
    EXPECT_TRUE(launcher->QuitRequested());
    EXPECT_FALSE(launcher->GameSceneLoaded());
}

// Temporary files left complete by an earlier run (stopped between the last
// byte and the verification): nothing is left to fetch, yet each one is
// verified and moved into place before completion, or fetched again.
struct LeftoverCase {
    const char* name;
    // True changes the last byte of each temporary file, so its length is complete but its content
    // is wrong.
    bool damaged;
};

class LeftoverTest : public LauncherE2ETest, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(LeftoverTest, CompleteTemporaryFilesAreVerifiedAndMovedBeforeCompletion) {
    Publish();
    StartServer();
    // No launcher has run on this device yet, so the folder for the temporary files is made here.
    base::CreateDirectories(SavePath());
    for (const std::string& name : content.changed) {
        std::string bytes = rovane::test_support::PublishedBytes(content, name);
        // XOR with 0x55 changes the byte whatever its value, for example 0x41 to 0x14. The size
        // stays the same, so the damage shows only when the content is verified.
        if (GetParam().damaged) bytes.back() = static_cast<char>(bytes.back() ^ 0x55);
        base::WriteFileAtomic(TemporaryPath(name), bytes);
    }
    auto launcher = Launch();
    RunToGame(*launcher);
    std::vector<std::string> expected = {"ver"};
    // Intact files cost no request beyond "ver"; each damaged one is fetched again, once.
    if (GetParam().damaged) expected.insert(expected.end(), content.changed.begin(), content.changed.end());
    EXPECT_EQ(Sorted(Fetched()), Sorted(expected));
    for (const std::string& name : content.changed)
        EXPECT_FALSE(base::FileExists(TemporaryPath(name))) << name;
    ExpectDeviceHoldsVersion2();
}

INSTANTIATE_TEST_SUITE_P(Leftovers, LeftoverTest,
                         ::testing::Values(LeftoverCase{"Intact", false}, LeftoverCase{"Damaged", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LauncherE2ETest, ADamagedShippedRecordEndsTheCheckQuietlyThroughTheCatchingWrapper) {
    Publish();
    // A record that announces files and then stops.
    auto shipped = base::ReadFile(content.shippedFolder + "/ver");
    ASSERT_TRUE(shipped.has_value());
    // Cutting the record on the server's side would test another path; this is the shipped one,
    // which is read first, so the check fails before a request is made.
    base::WriteFileAtomic(content.shippedFolder + "/ver", shipped->substr(0, 12));
    StartServer();
    auto launcher = Launch();
    // This failure shows no dialog and loads no scene to wait for, so the test runs a fixed number
    // of frames.
    launcher->RunFrames(20);
    EXPECT_TRUE(log.Contains(base::LogLevel::Error, "Catched!"));
    // The step stays where the exception left it, in the copy.
    EXPECT_EQ(launcher->updater()->step(), Step::Coping);
    EXPECT_EQ(launcher->Dialog(), nullptr);
    EXPECT_TRUE(Fetched().empty());
    EXPECT_FALSE(launcher->GameSceneLoaded());
}

TEST_F(LauncherE2ETest, ADamagedServerRecordShowsTheLoadFailureAndRetries) {
    Publish();
    const std::string serverRecord = content.platformFolder + "/ver";
    // The whole record is kept in memory, so the publication can be repaired later in the test.
    auto intact = base::ReadFile(serverRecord);
    ASSERT_TRUE(intact.has_value());
    base::WriteFileAtomic(serverRecord, intact->substr(0, 12));
    StartServer();
    auto launcher = Launch();
    ASSERT_TRUE(launcher->RunUntil([&] { return launcher->Dialog() != nullptr; }));
    auto dialog = launcher->Dialog();
    EXPECT_EQ(dialog->TitleText(), "Notice");
    EXPECT_EQ(dialog->ContentText(), "Failed to load the version file. Procedure");
    EXPECT_EQ(dialog->OkText(), "retry");
    EXPECT_EQ(dialog->NoText(), "exit");
    EXPECT_TRUE(
        rovane::test_support::LogHas(log, base::LogLevel::Error, "the server's version file cannot be read"));
    // The damaged record replaced nothing: a fresh device still has no "ver".
    EXPECT_FALSE(base::FileExists(SavePath() + "ver"));
    // The failure leaves the launcher in step Versions while the dialog waits for its answer.
    EXPECT_EQ(launcher->updater()->step(), Step::Versions);
    EXPECT_TRUE(log.Contains("== End RequestVersions =="));

    // The publication is repaired; "retry" starts the check again.
    base::WriteFileAtomic(serverRecord, *intact);
    dialog->HandleEvent(EventId::Ok);
    RunToGame(*launcher);
    ExpectDeviceHoldsVersion2();
}

// A platform without a folder name keeps its files in the base folder
// itself: with or without a trailing "/" on the base URL, no request asks
// for an empty segment ("DLC//ver").
TEST_F(LauncherE2ETest, APlatformWithoutFolderNameFetchesFromTheBaseFolder) {
    rovane::test_support::PublishOptions options;
    options.platformFolder = "";
    Publish(options);
    StartServer();
    for (bool trailingSlash : {true, false}) {
        // An empty device makes each pass a first start with downloads. With the files of the
        // first pass still there, the second would ask for "ver" alone and the other paths would
        // go unchecked.
        base::RemoveAll(device);
        server->ClearRequests();
        rovane::test_support::LauncherRunOptions run;
        run.baseURL = BaseUrl();
        if (!trailingSlash) run.baseURL.pop_back();  // the controller appends one
        run.shippedFolder = content.shippedFolder;
        run.dataFolder = device;
        run.platform = engine::RuntimePlatform::LinuxPlayer;
        // Declared inside the loop, so the launcher is gone before the next pass removes its
        // device folder.
        rovane::test_support::LauncherHarness launcher(run);
        launcher.Start();
        RunToGame(launcher);
        auto requests = server->Requests();
        // Guards the front() call that follows.
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.front().path, "DLC/ver") << trailingSlash;
        for (const auto& request : requests)
            EXPECT_EQ(request.path.find("//"), std::string::npos) << request.path;
        ExpectDeviceHoldsVersion2();
    }
}

}  // namespace
}  // namespace rovane::launcher::test
