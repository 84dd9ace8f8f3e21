// The set-up of the tests that run `rovane run` as a user does, in a child
// process against a download server in this process: a published content set
// with the sample game (encrypted with a key the child gets from
// ROVANE_HOTFIX_KEY), the server and the command line of a headless run.
// Derived fixtures change the publication in Adjust(). Test thread only.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "base/files.h"
#include "launcher/versions.h"
#include "script/hotfix/crypto_helper.h"
#include "script/hotfix/dll_mgr.h"
#include "tests/support/command_runner.h"
#include "tests/support/published_content.h"
#include "tools/server/download_server.h"

namespace rovane::app::run_command {

using rovane::test_support::CommandResult;
using rovane::test_support::RunRovane;

inline std::string Encrypted(const std::string& assemblyPath, const std::string& key) {
    auto plain = base::ReadFile(assemblyPath);
    EXPECT_TRUE(plain) << assemblyPath;
    auto encrypted = script::CryptoHelper::AesEncrypt(std::string_view(plain ? *plain : ""), key);
    EXPECT_TRUE(encrypted);
    return encrypted ? std::string(encrypted->begin(), encrypted->end()) : std::string();
}

inline std::string RandomKey() {
    std::random_device random;
    std::string key;
    for (int i = 0; i < 16; ++i) key += static_cast<char>('a' + random() % 26);
    return key;
}

inline size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

inline size_t Lines(const std::string& text) {
    return Count(text, "\n");
}

class RunCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary()))
            << "build the rovane target first";
        key = RandomKey();
        ::setenv(script::DLLMgr::KEY_VARIABLE, key.c_str(), 1);
        const std::string assembly = std::string(ROVANE_BINARY_DIR) + "/managed/HotUpdateScripts.dll";
        options.assemblyV1 = Encrypted(assembly, key);
        options.assemblyV2 =
            Encrypted(std::string(ROVANE_BINARY_DIR) + "/samples/v2/HotUpdateScripts.dll", key);
        Adjust(options);
        content = rovane::test_support::Publish(folder.Path() + "/content", options);
        server = std::make_unique<tools::DownloadServer>(content.serverFolder);
        server->SetLogger([this](const std::string& line) {
            std::lock_guard lock(mutex);
            requests.push_back(line);
        });
        server->Start();
    }
    void TearDown() override {
        if (server) server->Stop();
        ::unsetenv(script::DLLMgr::KEY_VARIABLE);
    }

    std::vector<std::string> Arguments(const std::string& baseUrl, const std::string& answer = "ok") {
        return {"run",
                "--base-url",
                baseUrl,
                "--data",
                folder.Path() + "/device",
                "--shipped",
                content.shippedFolder,
                "--platform",
                "Android",
                "--ui",
                "headless",
                "--answer",
                answer,
                "--play",
                "0"};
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
        tools::DownloadServer dead(content.serverFolder);
        dead.Start();
        std::string url = dead.BaseUrl() + "DLC/";
        dead.Stop();
        return url;
    }

    // Changes the publication before it is made.
    virtual void Adjust(rovane::test_support::PublishOptions& options) {}

    base::TemporaryFolder folder{"rovane-run-test"};
    rovane::test_support::PublishOptions options;
    std::string key;
    rovane::test_support::PublishedContent content;
    std::unique_ptr<tools::DownloadServer> server;
    std::mutex mutex;
    std::vector<std::string> requests;
};

}  // namespace rovane::app::run_command
