// Signed publications end to end: a launcher given a trusted key installs a
// signed publication, and refuses, with a dialog and nothing of it installed,
// one whose statement is missing, does not cover its "ver", is signed by
// another key, has expired or is older than what the device installed, and
// one whose bundle was replaced by a forged file of the same length and
// CRC-32 (which the checks of length and CRC pass). A tampered shipped data
// file is not copied. Without a key, signed and unsigned content install as
// always.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/files.h"
#include "formats/sha256.h"
#include "formats/utility.h"
#include "launcher/message_box.h"
#include "launcher/publication_trust.h"
#include "launcher/updater.h"
#include "launcher/vdisk.h"
#include "launcher/versions.h"
#include "tests/launcher/launcher_e2e_fixture.h"
#include "tests/support/crc_forgery.h"
#include "tests/support/log_search.h"
#include "tools/publish/publication_signer.h"
#include "tools/publish/signing_key.h"

namespace rovane::launcher::test {
namespace {

using launcher::EventId;
using rovane::test_support::PublishedContent;
using tools::PublicationSigner;
using tools::SigningKey;

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class UpdaterTrustTest : public LauncherE2ETest {
  public:
    void SetUp() override {
        options.signingKey = &key;
        configure = [this](launcher::LauncherSettings& settings) { settings.trustedKey = trustedPem; };
    }

    // Version 2 signed and installed, the game scene loaded.
    void InstallVersion2() {
        Publish(options);
        StartServer();
        auto launcher = Launch();
        RunToGame(*launcher);
        ASSERT_NE(engine::SceneObject::Find(PublishedContent::V2_MARKER), nullptr);
        ExpectDeviceHoldsVersion2();
    }

    std::string Highest() const { return base::ReadFile(device + "/signed-version").value_or("none"); }
    std::string Bytes(const std::string& name) const {
        return base::ReadFile(SavePath() + name).value_or("absent");
    }
    // The bundle that carries the game assembly (it changes in every version).
    std::string AssemblyBundle() const {
        for (const std::string& name : content.changed)
            if (name.find("_dll.bundle") != std::string::npos) return name;
        return {};
    }

    SigningKey key = SigningKey::Generate();
    std::string trustedPem = key.PublicPem();
    rovane::test_support::PublishOptions options;
};

TEST_F(UpdaterTrustTest, ASignedPublicationInstallsAndItsVersionIsRemembered) {
    InstallVersion2();
    EXPECT_EQ(Highest(), "2\n");
    // The data file keeps the statement it was completed under, and nothing waits.
    EXPECT_EQ(Bytes("res.sig"), *base::ReadFile(content.platformFolder + "/ver.sig"));
    EXPECT_FALSE(base::FileExists(SavePath() + launcher::Updater::PENDING_VERSIONS));
    EXPECT_FALSE(log.Contains("refused"));
    // The shipped files were copied under their own statement.
    EXPECT_TRUE(log.Contains("OnMessage:Copying files " + SavePath() + "res"));

    // Version 3 later: only its changes come, and every kept file was vouched
    // for by the data file's statement (nothing is downloaded twice).
    rovane::test_support::PublishVersion(content, root / "content", 3, options);
    server->ClearRequests();
    auto launcher = Launch();
    RunToGame(*launcher);
    EXPECT_NE(engine::SceneObject::Find(rovane::test_support::EditionMarker(3)), nullptr);
    std::vector<std::string> fetched = Fetched();
    std::vector<std::string> expected = content.changed;
    expected.insert(expected.begin(), {"ver", "ver.sig"});
    std::sort(fetched.begin(), fetched.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(fetched, expected);
    EXPECT_EQ(Highest(), "3\n");
}

// A publication to refuse, published over the installed version 2.
struct Refusal {
    const char* name;
    std::function<void(UpdaterTrustTest&)> publish;
    const char* reason;
};

class UpdaterRefusalTest : public UpdaterTrustTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(UpdaterRefusalTest, IsRefusedWithADialogAndNothingOfItIsInstalled) {
    InstallVersion2();
    GetParam().publish(*this);
    if (HasFatalFailure()) return;
    const std::string ver = Bytes("ver");
    const std::string res = Bytes("res");
    const std::string statement = Bytes("res.sig");
    log.Clear();
    auto launcher = Launch();
    ASSERT_TRUE(launcher->RunUntil([&] { return launcher->Dialog() != nullptr; }));
    auto dialog = launcher->Dialog();
    EXPECT_EQ(dialog->TitleText(), "Notice");
    EXPECT_EQ(dialog->ContentText().rfind("The update was refused：", 0), 0u) << dialog->ContentText();
    EXPECT_NE(dialog->ContentText().find(GetParam().reason), std::string::npos) << dialog->ContentText();
    EXPECT_EQ(dialog->OkText(), "RETRY");
    EXPECT_EQ(dialog->NoText(), "EXIT");
    EXPECT_TRUE(rovane::test_support::LogHas(log, base::LogLevel::Error, "The update was refused: "));
    // Nothing of it is installed: the device's pair and statement are as they
    // were, nothing waits, no file of it lies in the save folder.
    EXPECT_EQ(Bytes("ver"), ver);
    EXPECT_EQ(Bytes("res"), res);
    EXPECT_EQ(Bytes("res.sig"), statement);
    EXPECT_EQ(Highest(), "2\n");
    std::vector<std::string> strays;
    for (const auto& entry : std::filesystem::directory_iterator(SavePath())) {
        const std::string name = entry.path().filename().string();
        if (name != "ver" && name != "ver.tmp" && name != "res" && name != "res.sig") strays.push_back(name);
    }
    EXPECT_TRUE(strays.empty()) << ::testing::PrintToString(strays);
    EXPECT_FALSE(launcher->GameSceneLoaded());
    // RETRY asks the server again (and is refused again); EXIT quits, and the game never starts.
    server->ClearRequests();
    dialog->HandleEvent(EventId::Ok);
    ASSERT_TRUE(launcher->RunUntil([&] { return launcher->Dialog() != nullptr; }));
    EXPECT_EQ(Fetched().front(), "ver");
    EXPECT_EQ(Bytes("ver"), ver);
    launcher->Dialog()->HandleEvent(EventId::No);
    launcher->RunFrames(3);
    EXPECT_TRUE(launcher->QuitRequested());
    EXPECT_FALSE(launcher->GameSceneLoaded());
}

void PublishVersion3(UpdaterTrustTest& test, const rovane::test_support::PublishOptions& options) {
    rovane::test_support::PublishVersion(test.content, test.root / "content", 3, options);
}

INSTANTIATE_TEST_SUITE_P(
    Publications, UpdaterRefusalTest,
    ::testing::Values(Refusal{"NoStatement",
                              [](UpdaterTrustTest& test) {
                                  PublishVersion3(test, test.options);
                                  base::RemoveAll(test.content.platformFolder + "/ver.sig");
                              },
                              "publishes no signed statement"},
                      Refusal{"VerChangedByOneByte",
                              [](UpdaterTrustTest& test) {
                                  PublishVersion3(test, test.options);
                                  std::string ver = *base::ReadFile(test.content.platformFolder + "/ver");
                                  ver.back() =
                                      ver.back() == 'a' ? 'b' : 'a';  // the last digit of the last hash text
                                  base::WriteFileAtomic(test.content.platformFolder + "/ver", ver);
                              },
                              "does not match its signed statement"},
                      Refusal{"SignedByAnotherKey",
                              [](UpdaterTrustTest& test) {
                                  SigningKey other = SigningKey::Generate();
                                  rovane::test_support::PublishOptions byOther = test.options;
                                  byOther.signingKey = &other;
                                  PublishVersion3(test, byOther);
                              },
                              "signed by another key"},
                      Refusal{"Expired",
                              [](UpdaterTrustTest& test) {
                                  rovane::test_support::PublishOptions stale = test.options;
                                  stale.expires = Now() - 60;
                                  PublishVersion3(test, stale);
                              },
                              "expired on"},
                      Refusal{"OlderThanTheInstalledVersion",
                              [](UpdaterTrustTest& test) {
                                  rovane::test_support::PublishVersion(test.content, test.root / "content", 1,
                                                                       test.options);
                              },
                              "older than version 2"},
                      Refusal{"AssemblyBundleForgedWithTheSameLengthAndCrc",
                              [](UpdaterTrustTest& test) {
                                  PublishVersion3(test, test.options);
                                  ASSERT_FALSE(test.AssemblyBundle().empty());
                                  const std::string path =
                                      test.content.platformFolder + "/" + test.AssemblyBundle();
                                  const std::string real = *base::ReadFile(path);
                                  const std::string forged = rovane::test_support::ForgeSameCrc(
                                      real, 0, real.size(), real.size() / 2);
                                  // The forgery passes the checks of length and CRC-32.
                                  ASSERT_NE(forged, real);
                                  ASSERT_EQ(forged.size(), real.size());
                                  ASSERT_EQ(rovane::test_support::Crc32Of(forged),
                                            rovane::test_support::Crc32Of(real));
                                  base::WriteFileAtomic(path, forged);
                              },
                              "SHA-256"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(UpdaterTrustTest, AShippedDataFileForgedWithTheSameCrcIsNotCopiedAndTheServerVersionComesInstead) {
    Publish(options);
    // One packed file of the shipped data file changed, its CRC-32 (and so
    // the data file's) kept: the shipped record still matches it.
    launcher::VDisk disk;
    ASSERT_TRUE(disk.Load(content.shippedFolder + "/res"));
    const formats::VFile* target = nullptr;
    for (const auto& file : disk.files)
        if (file.len > 64 && (target == nullptr || file.len > target->len)) target = &file;
    ASSERT_NE(target, nullptr);
    const std::string real = *base::ReadFile(content.shippedFolder + "/res");
    const std::string forged = rovane::test_support::ForgeSameCrc(
        real, static_cast<size_t>(target->offset), static_cast<size_t>(target->len),
        static_cast<size_t>(target->offset + target->len / 2));
    ASSERT_EQ(rovane::test_support::Crc32Of(forged), rovane::test_support::Crc32Of(real));
    ASSERT_EQ(rovane::test_support::Crc32Of(std::string_view(forged).substr(target->offset, target->len)),
              rovane::test_support::Crc32Of(std::string_view(real).substr(target->offset, target->len)));
    base::WriteFileAtomic(content.shippedFolder + "/res", forged);
    StartServer();
    auto launcher = Launch();
    ASSERT_TRUE(launcher->RunUntil([&] { return launcher->Dialog() != nullptr; }));
    auto dialog = launcher->Dialog();
    EXPECT_EQ(dialog->ContentText().rfind("The files shipped with the app were not copied：", 0), 0u)
        << dialog->ContentText();
    EXPECT_NE(dialog->ContentText().find("SHA-256"), std::string::npos);
    EXPECT_EQ(dialog->OkText(), "CONTINUE");
    EXPECT_FALSE(base::FileExists(SavePath() + "res"));
    EXPECT_FALSE(base::FileExists(SavePath() + "res.fetch"));
    // Going on: the data file comes whole from the server, checked.
    dialog->HandleEvent(EventId::Ok);
    RunToGame(*launcher);
    ExpectDeviceHoldsVersion2();
    std::vector<std::string> fetched = Fetched();
    EXPECT_NE(std::find(fetched.begin(), fetched.end(), "res"), fetched.end());
}

TEST_F(UpdaterTrustTest, ShippedFilesWithoutAStatementAreNotUsedUnderATrustedKey) {
    Publish(options);
    base::RemoveAll(content.shippedFolder + "/ver.sig");
    StartServer();
    auto launcher = Launch();
    RunToGame(*launcher);
    EXPECT_TRUE(rovane::test_support::LogHas(
        log, base::LogLevel::Error,
        "The files shipped with the app are not used: the files shipped with the app "
        "carry no signed statement"));
    EXPECT_FALSE(log.Contains("OnMessage:Copying files"));
    ExpectDeviceHoldsVersion2();
    std::vector<std::string> fetched = Fetched();
    EXPECT_NE(std::find(fetched.begin(), fetched.end(), "res"), fetched.end());
}

class UpdaterWithoutKeyTest : public UpdaterTrustTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UpdaterWithoutKeyTest, SignedAndUnsignedPublicationsInstallAsAlways) {
    configure = nullptr;
    rovane::test_support::PublishOptions plain;
    if (GetParam()) plain.signingKey = &key;
    Publish(plain);
    StartServer();
    auto launcher = Launch();
    RunToGame(*launcher);
    ExpectDeviceHoldsVersion2();
    // "ver" is fetched straight into place and no statement is asked for.
    EXPECT_EQ(Fetched().front(), "ver");
    for (const std::string& path : Fetched()) EXPECT_NE(path, "ver.sig");
    EXPECT_FALSE(base::FileExists(device + "/signed-version"));
}

INSTANTIATE_TEST_SUITE_P(Content, UpdaterWithoutKeyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Signed" : "Unsigned");
                         });

TEST_F(UpdaterTrustTest, AKeyThatCannotBeUsedRefusesEveryPublication) {
    trustedPem = "-----BEGIN PUBLIC KEY-----\nbroken\n-----END PUBLIC KEY-----\n";
    Publish(options);
    StartServer();
    auto launcher = Launch();
    ASSERT_TRUE(launcher->RunUntil([&] { return launcher->Dialog() != nullptr; }));
    EXPECT_NE(launcher->Dialog()->ContentText().find("the trusted key cannot be used"), std::string::npos)
        << launcher->Dialog()->ContentText();
    EXPECT_FALSE(base::FileExists(SavePath() + "ver"));
}

}  // namespace
}  // namespace rovane::launcher::test
