#include "tests/launcher/launcher_e2e_fixture.h"

#include <filesystem>
#include <set>

#include "base/binary_reader.h"
#include "base/format.h"
#include "launcher/downloader.h"
#include "launcher/updater.h"
#include "launcher/vdisk.h"
#include "launcher/versions.h"
#include "script/hotfix/crypto_helper.h"

namespace rovane::launcher::test {

namespace fs = std::filesystem;

std::string EncryptedAssembly(const std::string& assembly, const std::string& key) {
    auto plain = base::ReadFile(std::string(ROVANE_BINARY_DIR) + "/managed/" + assembly);
    EXPECT_TRUE(plain) << assembly;
    auto cipher = script::CryptoHelper::AesEncrypt(std::string_view(plain ? *plain : ""), key);
    EXPECT_TRUE(cipher);
    return cipher ? std::string(cipher->begin(), cipher->end()) : std::string();
}

void LauncherE2ETest::Publish(const rovane::test_support::PublishOptions& options) {
    content = rovane::test_support::Publish(root / "content", options);
}

void LauncherE2ETest::StartServer() {
    server = std::make_unique<rovane::test_support::HoldingServer>(content.serverFolder);
    port = server->Start(port);
}

std::string LauncherE2ETest::BaseUrl() const {
    return rovane::test_support::PublishedContent::BaseUrl(base::Format("http://127.0.0.1:{0}/", port));
}

std::unique_ptr<rovane::test_support::LauncherHarness> LauncherE2ETest::Launch(int maxDownloads) {
    rovane::test_support::LauncherRunOptions options;
    options.baseURL = BaseUrl();
    options.shippedFolder = content.shippedFolder;
    options.dataFolder = device;
    options.maxDownloads = maxDownloads;
    auto launcher = std::make_unique<rovane::test_support::LauncherHarness>(options);
    if (configure) configure(launcher->settings);
    launcher->Start();
    // The update screen takes the listener's place at the first frame; the
    // test's recorder takes it back after that frame.
    launcher->Frame();
    launcher->updater()->SetListener(&listener);
    return launcher;
}

std::unique_ptr<rovane::test_support::LauncherHarness> LauncherE2ETest::LaunchHeld(int fillers,
                                                                                   const std::string& held,
                                                                                   int64_t holdAt) {
    rovane::test_support::PublishOptions options;
    options.fillerFiles = fillers;
    options.fillerSize = 64 * 1024;
    Publish(options);
    StartServer();
    server->Hold("DLC/Android/" + held, holdAt);
    auto launcher = Launch(1);
    if (!launcher->RunUntil([&] { return server->IsHeld() && ReceivedOf(*launcher, held) >= holdAt; })) {
        ADD_FAILURE() << "the transfer of " << held << " never reached byte " << holdAt;
        return nullptr;
    }
    return launcher;
}

int64_t LauncherE2ETest::ReceivedOf(rovane::test_support::LauncherHarness& launcher,
                                    const std::string& name) {
    auto* downloader = launcher.downloader();
    if (downloader == nullptr) return 0;
    const auto& records = downloader->records();
    for (size_t id = 0; id < records.size(); ++id)
        if (records[id].name() == name) return downloader->Position(static_cast<int32_t>(id));
    return 0;
}

void LauncherE2ETest::RunToGame(rovane::test_support::LauncherHarness& launcher) {
    ASSERT_TRUE(launcher.RunUntil([&] { return launcher.GameSceneLoaded(); }))
        << "the game scene never loaded";
}

std::vector<std::string> LauncherE2ETest::Fetched() const {
    std::vector<std::string> paths;
    const std::string prefix = "DLC/Android/";
    for (const auto& seen : server->Requests()) {
        std::string path = seen.path.rfind(prefix, 0) == 0 ? seen.path.substr(prefix.size()) : seen.path;
        // The side file of patches is asked for whenever files are to be
        // downloaded; these publications have none (a 404, which changes nothing).
        if (path == "ver.deltas") continue;
        paths.push_back(std::move(path));
    }
    return paths;
}

std::string LauncherE2ETest::TemporaryPath(const std::string& name) const {
    // The path is built from the record's hash, not its name; a name that was not published gives
    // an empty string.
    for (const auto& record : content.published)
        if (record.name == name) return SavePath() + record.hash;
    return {};
}

void LauncherE2ETest::ExpectDeviceHoldsVersion2() const {
    EXPECT_EQ(launcher::Versions::LoadVersion(SavePath() + "ver"), 2);
    launcher::VDisk disk;
    ASSERT_TRUE(disk.Load(SavePath() + "res"));
    std::set<std::string> expected;
    for (size_t i = 1; i < content.published.size(); ++i) {
        const auto& record = content.published[i];
        expected.insert(record.name);
        auto stored = disk.GetFile(record.name);
        ASSERT_TRUE(stored.has_value()) << record.name << " is missing from the data file";
        EXPECT_EQ(stored->len, record.len) << record.name;
        EXPECT_EQ(stored->hash, record.hash) << record.name;
        auto reader = base::BinaryReader::OpenFile(SavePath() + "res");
        reader.Seek(stored->offset);
        std::string bytes(static_cast<size_t>(stored->len), '\0');
        reader.ReadBytes(bytes.data(), bytes.size());
        EXPECT_EQ(bytes, rovane::test_support::PublishedBytes(content, record.name)) << record.name;
    }
    EXPECT_EQ(disk.files.size(), expected.size());
    std::vector<std::string> strays;
    for (const auto& entry : fs::directory_iterator(SavePath())) {
        std::string name = entry.path().filename().string();
        // The data file's statement stays beside it when the content was signed.
        if (name != "ver" && name != "res" && name != "res.sig") strays.push_back(name);
    }
    EXPECT_TRUE(strays.empty()) << "left in the save folder: " << ::testing::PrintToString(strays);
}

}  // namespace rovane::launcher::test
