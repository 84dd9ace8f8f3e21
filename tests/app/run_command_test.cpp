// `rovane run` as a user runs it, in a child process against a download
// server in this process: a first start that updates and starts the game, a
// second start that downloads nothing, a server that is down with the
// dialog answered by the policy or by lines of input, and usage errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/app/run_command_fixture.h"

namespace rovane::app {

namespace {

using namespace run_command;

TEST_F(RunCommandTest, FirstStartUpdatesStartsTheGameAndASecondStartDownloadsNothing) {
    CommandResult first = RunRovane(Arguments(BaseUrl()));
    ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
    EXPECT_EQ(first.err, "");
    EXPECT_NE(first.out.find("Copying files "), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("Loading the game scene"), std::string::npos);
    EXPECT_NE(first.out.find("[Rovane] HotUpdateScripts: RunGame"), std::string::npos);
    // A message stays on the screen for many frames but is one line.
    EXPECT_EQ(Count(first.out, "Obtaining version information...\n"), 1u) << first.out;
    EXPECT_EQ(Count(first.out, "Loading the game scene\n"), 1u);
    std::vector<std::string> fetched = TakeRequests();
    for (const std::string& name : content.changed) {
        bool seen = false;
        for (const std::string& line : fetched)
            seen = seen || line.find("/" + name + " 20") != std::string::npos;
        EXPECT_TRUE(seen) << name;
    }
    EXPECT_EQ(launcher::Versions::LoadVersion(folder.Path() + "/device/DLC/ver"), 2);

    CommandResult second = RunRovane(Arguments(BaseUrl()));
    ASSERT_EQ(second.exitCode, 0) << second.err << second.out;
    EXPECT_EQ(second.out.find("Copying files"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("[Rovane] HotUpdateScripts: RunGame"), std::string::npos);
    for (const std::string& line : TakeRequests()) {
        EXPECT_NE(line.find("/ver "), std::string::npos) << "only the version file is fetched: " << line;
    }
}

// Folders given relative to the working folder are used as given: the
// shipped data file is copied from there (not fetched whole from the server),
// and the device folder lies there.
TEST_F(RunCommandTest, RelativeFoldersAreTakenFromTheWorkingFolder) {
    base::CreateDirectories(folder.Path() + "/work");
    rovane::test_support::RunSettings settings;
    settings.folder = folder.Path() + "/work";
    CommandResult result =
        RunRovane({"run", "--base-url", BaseUrl(), "--data", "device-rel", "--shipped", "../content/shipped",
                   "--platform", "Android", "--ui", "headless", "--play", "0"},
                  settings);
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_NE(result.out.find("Copying files " + folder.Path() + "/work/device-rel/DLC/res"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(launcher::Versions::LoadVersion(folder.Path() + "/work/device-rel/DLC/ver"), 2);
    for (const std::string& line : TakeRequests())
        EXPECT_EQ(line.find("/res "), std::string::npos)
            << "the data file came from the shipped files: " << line;
}

TEST_F(RunCommandTest, AMissingShippedFolderIsReported) {
    std::vector<std::string> arguments = Arguments(BaseUrl());
    auto shipped = std::find(arguments.begin(), arguments.end(), "--shipped");
    ASSERT_NE(shipped, arguments.end());
    shipped[1] = folder.Path() + "/no-such-folder";
    CommandResult result = RunRovane(arguments);
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_EQ(Lines(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find("the shipped folder '" + folder.Path() + "/no-such-folder'"), std::string::npos)
        << result.err;
    EXPECT_TRUE(TakeRequests().empty());
}

TEST_F(RunCommandTest, ServerDownAndTheDialogAnsweredNoQuitsWithOneErrorLine) {
    CommandResult result = RunRovane(Arguments(DeadUrl(), "no"));
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_EQ(Lines(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find("Failed to obtain the server version"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("[dialog] Notice: Failed to obtain the server version. Procedure："),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("[dialog] answered EXIT"), std::string::npos);
}

// Answering "ok" by itself retries a few times and then gives up, with the
// reason, instead of pressing RETRY for ever against a server that is down.
TEST_F(RunCommandTest, ServerDownAndOkGivesUpAfterAFewRetriesWithTheReason) {
    rovane::test_support::RunSettings settings;
    settings.timeout = std::chrono::seconds(60);
    CommandResult result = RunRovane(Arguments(DeadUrl(), "ok"), settings);
    ASSERT_NE(result.exitCode, -1) << "still retrying after a minute: " << result.out.substr(0, 2000);
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_EQ(Count(result.out, "[dialog] Notice: Failed to obtain the server version. Procedure："), 4u)
        << result.out;
    EXPECT_EQ(Count(result.out, "[dialog] answered RETRY"), 3u);
    EXPECT_EQ(Count(result.out, "[dialog] answered EXIT"), 1u);
    EXPECT_EQ(Lines(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find(
                  "gave up after 3 automatic answers to the dialog \"Notice: Failed to obtain the server "
                  "version. Procedure："),
              std::string::npos)
        << result.err;
}

TEST_F(RunCommandTest, AskTakesTheAnswersFromStandardInput) {
    struct Case {
        const char* input;
        size_t dialogs;
        size_t prompts;
    };
    const Case cases[] = {
        {"maybe\nEXIT\n", 1, 2},  // an answer that names no button is asked again
        {"r\n", 2, 2},            // retried once; at the end of input the last button quits
        {"", 1, 1},
    };
    for (const Case& c : cases) {
        CommandResult result = RunRovane(Arguments(DeadUrl(), "ask"), c.input);
        EXPECT_EQ(result.exitCode, 1) << c.input;
        EXPECT_EQ(Count(result.out, "[dialog] Notice: Failed to obtain the server version"), c.dialogs)
            << c.input << result.out;
        EXPECT_EQ(Count(result.out, "[dialog] answer [RETRY] [EXIT]?"), c.prompts) << c.input;
        EXPECT_EQ(Lines(result.err), 1u) << result.err;
    }
}

TEST_F(RunCommandTest, LanguageIsStoredAsThePlayersChoice) {
    std::vector<std::string> arguments = Arguments(DeadUrl(), "no");
    arguments.insert(arguments.end(), {"--language", "ZH-CN"});
    CommandResult result = RunRovane(arguments);
    EXPECT_EQ(result.exitCode, 1) << result.out;  // the server is down; the choice is stored all the same
    auto preferences = base::ReadFile(folder.Path() + "/device/preferences.json");
    ASSERT_TRUE(preferences) << "no preferences written";
    EXPECT_NE(preferences->find("\"Rovane.Core.Localization.language\""), std::string::npos) << *preferences;
    EXPECT_NE(preferences->find("\"zh-cn\""), std::string::npos) << *preferences;
}

TEST(RunCommandUsage, BadOptionsAreRefused) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* error;
    };
    const Case cases[] = {
        {{"run", "--answer", "maybe"}, 2, "--answer"},
        {{"run", "--ui", "web"}, 2, "--ui"},
        {{"run", "--frames", "3", "--seconds", "1"}, 2, "excludes"},
        {{"run", "--frames", "0"}, 2, "--frames"},
        {{"run", "--language", ""}, 2, "--language"},
        {{"run", "--ui", "headless", "--platform", "Nowhere", "--frames", "1"},
         1,
         "unknown platform 'Nowhere'"},
    };
    for (const Case& c : cases) {
        CommandResult result = RunRovane(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.back() << result.err;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    }
}

}  // namespace

}  // namespace rovane::app
