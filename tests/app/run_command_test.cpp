// `rovane run` as a user runs it, in a child process against a download
// server in this process: a first start that updates and starts the game, a
// second start that downloads nothing, a server that is down with the
// dialog answered by the policy or by lines of input, and usage errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "base/files.h"
#include "hotfix/crypto_helper.h"
#include "hotfix/dll_mgr.h"
#include "launcher/download_server.h"
#include "launcher/versions.h"
#include "tests/support/command_runner.h"
#include "tests/support/published_content.h"

namespace {

using testing_support::CommandResult;
using testing_support::RunRovane;

std::string Encrypted(const std::string& assemblyPath, const std::string& key) {
    auto plain = base::ReadFile(assemblyPath);
    EXPECT_TRUE(plain) << assemblyPath;
    auto encrypted = Rovane::Core::CryptoHelper::AesEncrypt(std::string_view(plain ? *plain : ""), key);
    EXPECT_TRUE(encrypted);
    return encrypted ? std::string(encrypted->begin(), encrypted->end()) : std::string();
}

std::string RandomKey() {
    std::random_device random;
    std::string key;
    for (int i = 0; i < 16; ++i) key += static_cast<char>('a' + random() % 26);
    return key;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

size_t Lines(const std::string& text) { return Count(text, "\n"); }

class RunCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(base::FileExists(testing_support::RovaneBinary())) << "build the rovane target first";
        key = RandomKey();
        ::setenv(Rovane::Core::DLLMgr::KEY_VARIABLE, key.c_str(), 1);
        testsupport::PublishOptions options;
        const std::string assembly = std::string(ROVANE_BINARY_DIR) + "/managed/HotUpdateScripts.dll";
        options.assemblyV1 = Encrypted(assembly, key);
        options.assemblyV2 = Encrypted(std::string(ROVANE_BINARY_DIR) + "/samples/v2/HotUpdateScripts.dll", key);
        content = testsupport::Publish(folder.Path() + "/content", options);
        server = std::make_unique<Rovane::Core::DownloadServer>(content.serverFolder);
        server->SetLogger([this](const std::string& line) {
            std::lock_guard lock(mutex);
            requests.push_back(line);
        });
        server->Start();
    }
    void TearDown() override {
        if (server) server->Stop();
        ::unsetenv(Rovane::Core::DLLMgr::KEY_VARIABLE);
    }

    std::vector<std::string> Arguments(const std::string& baseUrl, const std::string& answer = "ok") {
        return {"run",      "--base-url", baseUrl,      "--data", folder.Path() + "/device", "--shipped",
                content.shippedFolder,    "--platform", "Android", "--ui", "headless",  "--answer",
                answer,     "--play",     "0"};
    }
    std::string BaseUrl() const { return server->BaseUrl() + "DLC/"; }
    // The file requests the server answered since the last call.
    std::vector<std::string> TakeRequests() {
        std::lock_guard lock(mutex);
        std::vector<std::string> taken;
        taken.swap(requests);
        return taken;
    }
    // A base URL where nothing listens.
    std::string DeadUrl() {
        Rovane::Core::DownloadServer dead(content.serverFolder);
        dead.Start();
        std::string url = dead.BaseUrl() + "DLC/";
        dead.Stop();
        return url;
    }

    base::TemporaryFolder folder{"rovane-run-test"};
    std::string key;
    testsupport::PublishedContent content;
    std::unique_ptr<Rovane::Core::DownloadServer> server;
    std::mutex mutex;
    std::vector<std::string> requests;
};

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
        for (const std::string& line : fetched) seen = seen || line.find("/" + name + " 20") != std::string::npos;
        EXPECT_TRUE(seen) << name;
    }
    EXPECT_EQ(Rovane::Core::Versions::LoadVersion(folder.Path() + "/device/DLC/ver"), 2);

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
    testing_support::RunSettings settings;
    settings.folder = folder.Path() + "/work";
    CommandResult result = RunRovane({"run", "--base-url", BaseUrl(), "--data", "device-rel", "--shipped",
                                      "../content/shipped", "--platform", "Android", "--ui", "headless",
                                      "--play", "0"},
                                     settings);
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_NE(result.out.find("Copying files " + folder.Path() + "/work/device-rel/DLC/res"), std::string::npos)
        << result.out;
    EXPECT_EQ(Rovane::Core::Versions::LoadVersion(folder.Path() + "/work/device-rel/DLC/ver"), 2);
    for (const std::string& line : TakeRequests())
        EXPECT_EQ(line.find("/res "), std::string::npos) << "the data file came from the shipped files: " << line;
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
    testing_support::RunSettings settings;
    settings.timeout = std::chrono::seconds(60);
    CommandResult result = RunRovane(Arguments(DeadUrl(), "ok"), settings);
    ASSERT_NE(result.exitCode, -1) << "still retrying after a minute: " << result.out.substr(0, 2000);
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_EQ(Count(result.out, "[dialog] Notice: Failed to obtain the server version. Procedure："), 4u) << result.out;
    EXPECT_EQ(Count(result.out, "[dialog] answered RETRY"), 3u);
    EXPECT_EQ(Count(result.out, "[dialog] answered EXIT"), 1u);
    EXPECT_EQ(Lines(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find("gave up after 3 automatic answers to the dialog \"Notice: Failed to obtain the server "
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
    ASSERT_TRUE(base::FileExists(testing_support::RovaneBinary())) << "build the rovane target first";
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
        {{"run", "--ui", "headless", "--platform", "Nowhere", "--frames", "1"}, 1, "unknown platform 'Nowhere'"},
    };
    for (const Case& c : cases) {
        CommandResult result = RunRovane(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.back() << result.err;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    }
}

}  // namespace
