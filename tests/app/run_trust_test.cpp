// `rovane run` with the options of signed publications, mirrors, the
// bandwidth cap and the return to the content that last started, as a user
// runs it: --trust-key with the key that signed the content and with another
// one, --base-url given twice with the first server down, --max-rate that
// slows the update to the rate, and --recovery over a version whose game
// throws at its start.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/files.h"
#include "launcher/versions.h"
#include "tests/app/run_command_fixture.h"
#include "tools/publish/signing_key.h"

namespace rovane::app {

namespace {

using namespace run_command;

// Checks each option from the outside: a test runs the command, then reads its exit code, its
// printed lines and the version file left in the device folder. Adjust puts a fresh signing key
// into the publish options, so the content these tests fetch is signed, and With adds the options
// under test to the fixture's usual arguments. Runs within one test share the device folder unless
// the test removes it, so the order of runs matters: a later one starts from what the earlier one
// installed.
class RunTrustTest : public RunCommandTest {
  protected:
    // Keygen gets one path without an extension; the private half is then loaded from release.key,
    // and the first test passes release.pub to the run. A failed assertion here only leaves this
    // method, with no key set.
    void Adjust(rovane::test_support::PublishOptions& publish) override {
        // The key pair as a publisher makes it.
        CommandResult made = RunRovane({"keygen", "--out", folder / "release"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        signingKey = std::make_unique<tools::SigningKey>(tools::SigningKey::LoadFile(folder / "release.key"));
        // The options get a raw pointer while the fixture member keeps ownership, so the member
        // must outlive every use of these options.
        publish.signingKey = signingKey.get();
    }
    // Takes the list by value, so the caller's list stays as it was. The additions go to the end,
    // which keeps the positions of the earlier arguments.
    std::vector<std::string> With(std::vector<std::string> arguments, const std::vector<std::string>& more) {
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }
    std::string DeviceVer() const { return folder.Path() + "/device/DLC/ver"; }

    std::unique_ptr<tools::SigningKey> signingKey;
};

// The refused run comes first, on a device without content, so the missing version file shows that
// nothing was recorded. The second run then installs from the same server with only the key
// changed.
TEST_F(RunTrustTest, ASignedPublicationInstallsUnderItsKeyAndIsRefusedUnderAnother) {
    CommandResult other = RunRovane({"keygen", "--out", folder / "other"});
    ASSERT_EQ(other.exitCode, 0);
    CommandResult refused =
        RunRovane(With(Arguments(BaseUrl(), "no"), {"--trust-key", folder / "other.pub"}));
    EXPECT_EQ(refused.exitCode, 1) << refused.out;
    EXPECT_EQ(Lines(refused.err), 1u) << refused.err;
    EXPECT_NE(refused.out.find("[dialog] Notice: The update was refused：ver.sig is signed by another key"),
              std::string::npos)
        << refused.out;
    EXPECT_FALSE(base::FileExists(DeviceVer()));

    CommandResult trusted = RunRovane(With(Arguments(BaseUrl()), {"--trust-key", folder / "release.pub"}));
    ASSERT_EQ(trusted.exitCode, 0) << trusted.err << trusted.out;
    EXPECT_NE(trusted.out.find("[Rovane] HotUpdateScripts: RunGame"), std::string::npos);
    EXPECT_EQ(launcher::Versions::LoadVersion(DeviceVer()), 2);
}

TEST_F(RunTrustTest, TheSecondMirrorServesWhenTheFirstIsDown) {
    for (const auto& urls :
         std::vector<std::vector<std::string>>{{"--base-url", DeadUrl(), "--base-url", BaseUrl()},
                                               {"--base-url", DeadUrl() + "," + BaseUrl()}}) {
        // Without this the second spelling would find version 2 already installed by the first,
        // and the version check would pass without a download.
        base::RemoveAll(folder / "device");
        std::vector<std::string> arguments = With(Arguments(BaseUrl()), urls);
        // Drops indexes 1 and 2, the option and its value. Left in, the working server would be
        // listed ahead of the dead one and the switch would not be tested.
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);  // the single --base-url
        CommandResult result = RunRovane(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
        EXPECT_EQ(launcher::Versions::LoadVersion(DeviceVer()), 2);
    }
}

TEST_F(RunTrustTest, TheRateCapSlowsTheUpdateToTheRate) {
    int64_t changedBytes = 0;
    for (const auto& record : content.published) {
        // Adds a record's length only when its name is among the changed ones, as the update is
        // expected to fetch just those.
        for (const std::string& name : content.changed) changedBytes += record.name == name ? record.len : 0;
    }
    const int64_t rate = 2000;
    // With the smallest size allowed, 6001 bytes, the bound below is (6001 - 100 - 1024) / 2000,
    // about 2.4 seconds.
    ASSERT_GT(changedBytes, 3 * rate) << "too little to measure";
    const auto started = std::chrono::steady_clock::now();
    CommandResult result = RunRovane(With(Arguments(BaseUrl()), {"--max-rate", std::to_string(rate)}));
    // The time covers the whole process, start-up included. That can only lengthen it, so a lower
    // bound is the one check that holds on a slow machine.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    // However fast the machine, the cap lets no more through (a burst and one
    // piece of 1 KiB at this rate aside).
    EXPECT_GE(seconds, static_cast<double>(changedBytes - rate / 20 - 1024) / rate)
        << changedBytes << " bytes";
}

// Three runs on one device: version 2 starts and becomes the content to return to, version 3
// throws, version 4 starts again. The first run must succeed, or there would be nothing to fall
// back on.
TEST_F(RunTrustTest, AVersionWhoseGameThrowsGivesWayToTheLastOneThatStarted) {
    CommandResult first = RunRovane(With(Arguments(BaseUrl()), {"--recovery"}));
    ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
    EXPECT_EQ(launcher::Versions::LoadVersion(DeviceVer()), 2);

    // A copy, so that options keeps the working assembly for version 4.
    rovane::test_support::PublishOptions broken = options;
    broken.assemblyV2 =
        Encrypted(std::string(ROVANE_BINARY_DIR) + "/managed/HotUpdateScriptsFailing.dll", key);
    rovane::test_support::PublishVersion(content, folder.Path() + "/content", 3, broken);
    CommandResult failed = RunRovane(With(Arguments(BaseUrl()), {"--recovery"}));
    ASSERT_EQ(failed.exitCode, 0) << failed.err << failed.out;
    EXPECT_NE(failed.out.find("RunGame of an edition that cannot start"), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find("[dialog] Notice: Version 3 could not start: "), std::string::npos)
        << failed.out;
    EXPECT_NE(failed.out.find("The previous content, version 2, is played again."), std::string::npos);
    // The kept content plays after the notice.
    const size_t notice = failed.out.find("[dialog] Notice: Version 3");
    // The search begins at the notice, so a start printed before it does not count, and the line
    // break after RunGame keeps the failing edition's longer line from matching. A missing notice
    // gives npos, from which nothing is found.
    EXPECT_NE(failed.out.find("[Rovane] HotUpdateScripts: RunGame\n", notice), std::string::npos)
        << failed.out;
    EXPECT_EQ(launcher::Versions::LoadVersion(DeviceVer()), 2);

    // A higher number than the failed one, to show that a device that went back still takes the
    // next update.
    rovane::test_support::PublishVersion(content, folder.Path() + "/content", 4, options);
    CommandResult fourth = RunRovane(With(Arguments(BaseUrl()), {"--recovery"}));
    ASSERT_EQ(fourth.exitCode, 0) << fourth.err << fourth.out;
    EXPECT_EQ(fourth.out.find("could not start"), std::string::npos);
    EXPECT_EQ(launcher::Versions::LoadVersion(DeviceVer()), 4);
}

TEST(RunTrustUsage, BadOptionsAreRefused) {
    base::TemporaryFolder folder;
    base::WriteFileAtomic(folder / "junk.pub", "not a key\n");
    struct Case {
        std::vector<std::string> arguments;
        // 1 where the option is well formed but its key file cannot be used, 2 where the value
        // itself is malformed.
        int exitCode;
        const char* error;
    };
    const Case cases[] = {
        {{"run", "--ui", "headless", "--trust-key", folder / "missing.pub", "--frames", "1"},
         1,
         "missing.pub"},
        {{"run", "--ui", "headless", "--trust-key", folder / "junk.pub", "--frames", "1"},
         1,
         "no PEM public key"},
        {{"run", "--max-rate", "-5"}, 2, "--max-rate"},
        {{"run", "--max-rate", "fast"}, 2, "--max-rate"},
    };
    for (const Case& c : cases) {
        CommandResult result = RunRovane(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments[3] << result.err;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    }
}

}  // namespace

}  // namespace rovane::app
