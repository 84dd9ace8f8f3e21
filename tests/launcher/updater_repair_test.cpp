// The device's data file damaged in the ways that a phone's storage, an
// interrupted rebuild or a stray writer damage it: each time one start ends
// with exactly the server's content, and fetches only what is damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/files.h"
#include "launcher/updater.h"
#include "launcher/vdisk.h"
#include "script/hotfix/crypto_helper.h"
#include "script/hotfix/init.h"
#include "tests/launcher/launcher_e2e_fixture.h"
#include "tests/support/data_file_fixture.h"

namespace rovane::launcher::test {
namespace {

using formats::VFile;
using launcher::VDisk;
using rovane::test_support::ReadBytes;
using rovane::test_support::WriteBytes;

constexpr const char* MANIFEST = "manifest.bundle";
// With the published bundles, the data file holds 512 records.
constexpr int FILLERS = 506;

// What a case does to the device: `res` the data file's path, `disk` its
// records; returns the names of the files the next start must fetch (besides "ver").
using Damage = std::function<std::multiset<std::string>(const std::string& res, const VDisk& disk)>;

struct DamageCase {
    const char* what;
    Damage damage;
    bool repairs;  // the screen says the content is being repaired
};

// Flips one byte of the record `name` at `at` bytes into its content.
void FlipByteOf(const std::string& res, const VDisk& disk, const std::string& name, int64_t at) {
    const VFile* record = nullptr;
    for (const auto& file : disk.files)
        if (file.name == name) record = &file;
    ASSERT_NE(record, nullptr) << name;
    std::string bytes = ReadBytes(res);
    const auto position = static_cast<size_t>(record->offset + at);
    bytes[position] = static_cast<char>(bytes[position] ^ 0x20);
    WriteBytes(res, bytes);
}

// Where the index stores the length of record `index`.
size_t LengthFieldOf(const VDisk& disk, size_t index) {
    size_t at = 4;
    // Names and hashes here are shorter than 128 bytes: one-byte prefixes.
    for (size_t i = 0; i < index; ++i)
        at += 1 + disk.files[i].name.size() + 8 + 1 + disk.files[i].hash.size();
    return at + 1 + disk.files[index].name.size();
}

const VFile& InFileOrder(const VDisk& disk, size_t fromEnd) {
    std::vector<const VFile*> order;
    for (const auto& file : disk.files) order.push_back(&file);
    std::sort(order.begin(), order.end(),
              [](const VFile* a, const VFile* b) { return a->offset < b->offset; });
    return *order[order.size() - 1 - fromEnd];
}

class LauncherRepairTest : public LauncherE2ETest, public ::testing::WithParamInterface<DamageCase> {
  protected:
    int64_t PublishedLength(const std::string& name) const {
        if (name == "ver") return base::FileLength(content.serverFolder + "/DLC/Android/ver").value_or(-1);
        for (const auto& record : content.published)
            if (record.name == name) return record.len;
        return -1;
    }
};

TEST_P(LauncherRepairTest, OneStartEndsWithTheServersContentFetchingOnlyTheDamage) {
    rovane::test_support::PublishOptions options;
    options.fillerFiles = FILLERS;
    options.fillerSize = 1024;
    Publish(options);
    StartServer();
    {
        auto first = Launch();
        RunToGame(*first);
    }
    ExpectDeviceHoldsVersion2();
    const std::string res = SavePath() + "res";
    VDisk disk;
    ASSERT_TRUE(disk.Load(res));
    ASSERT_EQ(disk.files.size(), 512u);

    std::multiset<std::string> expected = GetParam().damage(res, disk);
    expected.insert("ver");
    server->ClearRequests();
    log.Clear();
    auto second = Launch();
    RunToGame(*second);

    const std::vector<std::string> fetched = Fetched();
    EXPECT_EQ(std::multiset<std::string>(fetched.begin(), fetched.end()), expected);
    int64_t bytes = 0;
    for (const auto& name : expected) bytes += PublishedLength(name);
    EXPECT_EQ(server->BytesSent(), bytes);
    ExpectDeviceHoldsVersion2();
    // (A repair after the game scene failed shows it on the launcher scene loaded again.)
    EXPECT_EQ(log.Contains(std::string("OnMessage:") + launcher::Updater::REPAIRING_MESSAGE),
              GetParam().repairs);
    EXPECT_FALSE(log.Contains("Initialization exception"));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, LauncherRepairTest,
    ::testing::Values(DamageCase{"OneFlippedByteInOneRecordOf512",
                                 [](const std::string& res, const VDisk& disk) {
                                     // In the bundle's own header: it no longer opens.
                                     FlipByteOf(res, disk, MANIFEST, 1);
                                     return std::multiset<std::string>{MANIFEST};
                                 },
                                 true},
                      DamageCase{"TwoDamagedRecords",
                                 [](const std::string& res, const VDisk& disk) {
                                     FlipByteOf(res, disk, MANIFEST, 1);
                                     FlipByteOf(res, disk, "filler_0100.bin", 500);
                                     return std::multiset<std::string>{MANIFEST, "filler_0100.bin"};
                                 },
                                 true},
                      DamageCase{"ACutDataFile",
                                 [](const std::string& res, const VDisk& disk) {
                                     const VFile& last = InFileOrder(disk, 0);
                                     std::filesystem::resize_file(
                                         res, static_cast<uintmax_t>(last.offset + last.len / 2));
                                     return std::multiset<std::string>{last.name};
                                 },
                                 false},
                      DamageCase{"ACutIndex",
                                 [](const std::string& res, const VDisk&) {
                                     std::filesystem::resize_file(res, 40);
                                     return std::multiset<std::string>{"res"};
                                 },
                                 false},
                      DamageCase{"AnIndexWhoseLengthsSumShort",
                                 [](const std::string& res, const VDisk&) {
                                     WriteBytes(res, ReadBytes(res) + std::string(3000, 'x'));
                                     return std::multiset<std::string>{};
                                 },
                                 false},
                      DamageCase{"ARecordsLengthChanged",
                                 [](const std::string& res, const VDisk& disk) {
                                     // The one before last in the file.
                                     const VFile& changed = InFileOrder(disk, 1);
                                     size_t index = 0;
                                     while (&disk.files[index] != &changed) ++index;
                                     // One byte shorter: the index now adds up short of the file.
                                     std::string bytes = ReadBytes(res);
                                     const size_t field = LengthFieldOf(disk, index);
                                     int64_t length = 0;
                                     std::memcpy(&length, bytes.data() + field, sizeof length);
                                     EXPECT_EQ(length, changed.len);
                                     --length;
                                     std::memcpy(bytes.data() + field, &length, sizeof length);
                                     WriteBytes(res, bytes);
                                     // The server lists it with that hash and its true length: the
                                     // rebuild lays the records out by it, and nothing moves.
                                     return std::multiset<std::string>{};
                                 },
                                 false},
                      DamageCase{"AStaleLooseFileOfAKeptRecord",
                                 [](const std::string& res, const VDisk&) {
                                     WriteBytes(base::FolderPart(res) + "/filler_0007.bin",
                                                "an older edition");
                                     return std::multiset<std::string>{};
                                 },
                                 false},
                      DamageCase{"ALooseFileOfTheRightLengthAndAnotherCrc",
                                 [](const std::string& res, const VDisk& disk) {
                                     const auto length = static_cast<size_t>(disk.GetFile(MANIFEST)->len);
                                     WriteBytes(base::FolderPart(res) + "/" + MANIFEST,
                                                std::string(length, 'm'));
                                     return std::multiset<std::string>{};
                                 },
                                 false}),
    [](const auto& info) { return std::string(info.param.what); });

constexpr const char* KEY = "repairing-key-16";

std::string Encrypted(const std::string& assembly) {
    return EncryptedAssembly(assembly, KEY);
}

class LauncherAssemblyRepairTest : public LauncherE2ETest {
  protected:
    bool Started(rovane::test_support::LauncherHarness& launcher) {
        return launcher.RunUntil([&] {
            return launcher.GameSceneLoaded() &&
                   script::Init::lastLoad.stage == script::Init::LoadStage::Started;
        });
    }
};

// A bundle of the game's content no longer opens from the data file (the
// assembly's: it does not decrypt any more; the game scene's: its header
// changed): the same run checks the data file, fetches that record again,
// and the game starts.
TEST_F(LauncherAssemblyRepairTest, ContentThatCannotBeReadFromTheDataFileIsFetchedAgainAndStarts) {
    struct Case {
        const char* what;
        const char* bundle;  // the end of its name
        bool lastByte;       // else the second byte of its header
    };
    const Case cases[] = {
        {"the assembly", "_dll.bundle", true},
        {"the game scene", "_scene.bundle", false},
    };
    rovane::test_support::PublishOptions options;
    options.assemblyV1 = Encrypted("HotUpdateScripts.dll");
    options.assemblyV2 = options.assemblyV1;
    configure = [](launcher::LauncherSettings& settings) { settings.key = KEY; };
    Publish(options);
    StartServer();
    for (const auto& test : cases) {
        base::RemoveAll(device);
        {
            auto first = Launch();
            ASSERT_TRUE(Started(*first)) << test.what << ": the game never started";
        }
        std::string bundle;
        for (const auto& record : content.published)
            if (record.name.ends_with(test.bundle)) bundle = record.name;
        ASSERT_FALSE(bundle.empty());
        VDisk disk;
        ASSERT_TRUE(disk.Load(SavePath() + "res"));
        FlipByteOf(SavePath() + "res", disk, bundle, test.lastByte ? disk.GetFile(bundle)->len - 1 : 1);

        server->ClearRequests();
        log.Clear();
        auto second = Launch();
        ASSERT_TRUE(Started(*second)) << test.what << ": the game never started";
        EXPECT_EQ(Fetched(), (std::vector<std::string>{"ver", "ver", bundle})) << test.what;
        EXPECT_TRUE(log.Contains(std::string("OnMessage:") + launcher::Updater::REPAIRING_MESSAGE))
            << test.what;
        ExpectDeviceHoldsVersion2();
    }
}

}  // namespace
}  // namespace rovane::launcher::test
