// The launcher from start to game when the device or a record is not as it
// should be: a damaged data file, shipped loose files, record names that
// stand for a folder, a stale copy of the shipped record, leftovers that make
// the progress figures go wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "base/files.h"
#include "engine/scene/scene_object.h"
#include "formats/version_file.h"
#include "launcher/message_box.h"
#include "launcher/step.h"
#include "launcher/updater.h"
#include "launcher/versions.h"
#include "tests/launcher/launcher_e2e_fixture.h"

namespace rovane::launcher::test {
namespace {

namespace fs = std::filesystem;
using formats::VersionFile;
using launcher::Step;
using rovane::test_support::PublishedContent;

bool Played(const char* marker) {
    return engine::SceneObject::Find(marker) != nullptr;
}

struct DamageCase {
    const char* name;
    std::function<void(const std::string& path)> damage;
};

class DamagedDataFileTest : public LauncherE2ETest, public ::testing::WithParamInterface<DamageCase> {};

// A data file on the device whose index cannot be read is fetched whole
// again, and the start ends with a valid data file that matches the server's
// record. (One cut inside its contents keeps what it still holds:
// updater_repair_test.cpp.)
TEST_P(DamagedDataFileTest, IsFetchedWholeAgain) {
    Publish();
    StartServer();
    {
        auto first = Launch();
        RunToGame(*first);
    }
    GetParam().damage(SavePath() + "res");
    server->ClearRequests();
    log.Clear();
    auto launcher = Launch();
    RunToGame(*launcher);
    EXPECT_EQ(launcher->Dialog(), nullptr);
    EXPECT_EQ(Fetched(), (std::vector<std::string>{"ver", "res"}));
    EXPECT_TRUE(Played(PublishedContent::V2_MARKER));
    ExpectDeviceHoldsVersion2();
    EXPECT_EQ(base::ReadFile(SavePath() + "res"), base::ReadFile(content.platformFolder + "/res"));
}

void Truncate(const std::string& path, size_t size) {
    fs::resize_file(path, size);
}

void Overwrite(const std::string& path, size_t at, const std::string& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(at));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedDataFileTest,
    ::testing::Values(
        DamageCase{"CutInTheIndex", [](const std::string& path) { Truncate(path, 9); }},
        DamageCase{"GarbageIndex",
                   [](const std::string& path) { Overwrite(path, 4, std::string(40, '\xff')); }},
        DamageCase{"HugeCount",
                   [](const std::string& path) { Overwrite(path, 0, std::string("\xff\xff\xff\x7f", 4)); }},
        DamageCase{"NegativeCount",
                   [](const std::string& path) { Overwrite(path, 0, std::string("\xfe\xff\xff\xff", 4)); }},
        DamageCase{"Empty", [](const std::string& path) { Truncate(path, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShippedFormCase {
    const char* name;
    bool withRecord;  // a shipped "ver" listing the loose files (not starting with "res")
};

class ShippedFormTest : public LauncherE2ETest, public ::testing::WithParamInterface<ShippedFormCase> {};

// An app that ships version 1 as loose files plays the server's version 2
// after the update: neither the copies in the save folder nor the shipped
// files themselves shadow the data file.
TEST_P(ShippedFormTest, PlaysTheServersVersionAfterTheUpdate) {
    Publish();
    const std::string shipped = root / "shipped-loose";
    base::CreateDirectories(shipped);
    VersionFile record;
    record.version = 1;
    for (size_t i = 1; i < content.shipped.size(); ++i) {
        const auto& file = content.shipped[i];
        fs::copy_file(content.v1Folder + "/" + file.name, shipped + "/" + file.name);
        record.files.push_back(file);
    }
    if (GetParam().withRecord) record.WriteFile(shipped + "/ver");
    content.shippedFolder = shipped;
    StartServer();
    auto launcher = Launch();
    RunToGame(*launcher);
    EXPECT_TRUE(Played(PublishedContent::V2_MARKER)) << "version 1 played after the update";
    EXPECT_EQ(Fetched(), (std::vector<std::string>{"ver", "res"}));
    ExpectDeviceHoldsVersion2();
}

INSTANTIATE_TEST_SUITE_P(Forms, ShippedFormTest,
                         ::testing::Values(ShippedFormCase{"LooseFilesWithARecord", true},
                                           ShippedFormCase{"PlainFolder", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnsafeNameCase {
    const char* name;
    const char* recordName;
    bool inServerRecord;  // else in a newer shipped record
};

class UnsafeRecordNameTest : public LauncherE2ETest, public ::testing::WithParamInterface<UnsafeNameCase> {};

// A record name that stands for a folder is refused where the record is
// read: the save folder keeps its data file, nothing is downloaded.
TEST_P(UnsafeRecordNameTest, IsRefusedAndTheSaveFolderKept) {
    Publish();
    StartServer();
    {
        auto first = Launch();
        RunToGame(*first);
    }
    const auto res = base::ReadFile(SavePath() + "res");
    ASSERT_TRUE(res.has_value());
    formats::VFile unsafe;
    unsafe.name = GetParam().recordName;
    unsafe.len = 4;
    unsafe.hash = "00000000";
    if (GetParam().inServerRecord) {
        VersionFile published = VersionFile::ReadFile(content.platformFolder + "/ver");
        published.version = 3;
        published.files.push_back(unsafe);
        published.WriteFile(content.platformFolder + "/ver");
    } else {
        // A shipped record newer than the device's is copied from.
        VersionFile shipped;
        shipped.version = 5;
        shipped.files.push_back(unsafe);
        shipped.WriteFile(content.shippedFolder + "/ver");
    }
    server->ClearRequests();
    auto launcher = Launch();
    launcher->RunFrames(60);
    EXPECT_EQ(base::ReadFile(SavePath() + "res"), res);
    EXPECT_FALSE(launcher->GameSceneLoaded());
    for (const std::string& fetched : Fetched()) EXPECT_EQ(fetched, "ver");
    if (GetParam().inServerRecord) {
        ASSERT_NE(launcher->Dialog(), nullptr);
        EXPECT_EQ(launcher->Dialog()->ContentText(), "Failed to load the version file. Procedure");
    } else {
        EXPECT_TRUE(log.Contains(base::LogLevel::Error, "Catched!"));
        EXPECT_EQ(launcher::Versions::LoadVersion(SavePath() + "ver"), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, UnsafeRecordNameTest,
                         ::testing::Values(UnsafeNameCase{"ShippedDot", ".", false},
                                           UnsafeNameCase{"ShippedFolder", "sub/", false},
                                           UnsafeNameCase{"ShippedDotBelow", "a/.", false},
                                           UnsafeNameCase{"ServerDot", ".", true},
                                           UnsafeNameCase{"ServerFolder", "sub/", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The copy of the shipped record that an earlier start left is not compared
// when the shipped record cannot be fetched now.
TEST_F(LauncherE2ETest, AStaleCopyOfTheShippedRecordIsNotCompared) {
    Publish();
    base::CreateDirectories(SavePath());
    VersionFile stale;
    stale.version = 99;
    stale.WriteFile(SavePath() + "ver.tmp");
    content.shippedFolder = root / "shipped-nothing";
    base::CreateDirectories(content.shippedFolder);
    StartServer();
    auto launcher = Launch();
    RunToGame(*launcher);
    EXPECT_FALSE(log.Contains("Local is newer, no need update"));
    EXPECT_TRUE(log.Contains(
        base::LogLevel::Error,
        "Offline mode need to copy the assets manually, no assets detected, game can not running"));
    EXPECT_FALSE(base::FileExists(SavePath() + "ver.tmp"));
    EXPECT_TRUE(Played(PublishedContent::V2_MARKER));
    EXPECT_EQ(Fetched(), (std::vector<std::string>{"ver", "res"}));
}

struct LeftoverFiguresCase {
    const char* name;
    double heldShare;  // of each changed file, in other bytes, left as its temporary file
};

class LeftoverFiguresTest : public LauncherE2ETest,
                            public ::testing::WithParamInterface<LeftoverFiguresCase> {};

// Temporary files that fail their check are fetched again from byte 0; the
// progress shown stays within 0..1 and no figure goes negative, also when
// nothing at all seemed left to fetch.
TEST_P(LeftoverFiguresTest, ProgressStaysWithinZeroAndOne) {
    Publish();
    StartServer();
    base::CreateDirectories(SavePath());
    for (const std::string& name : content.changed) {
        std::string bytes = rovane::test_support::PublishedBytes(content, name);
        bytes.resize(
            static_cast<size_t>(std::ceil(static_cast<double>(bytes.size()) * GetParam().heldShare)));
        for (char& c : bytes) c = static_cast<char>(c ^ 0x33);
        base::WriteFileAtomic(TemporaryPath(name), bytes);
    }
    auto launcher = Launch();
    RunToGame(*launcher);
    ExpectDeviceHoldsVersion2();
    size_t downloading = 0;
    for (const std::string& message : listener.messages) {
        if (message.rfind("downloading...", 0) != 0) continue;
        ++downloading;
        EXPECT_EQ(message.find('-'), std::string::npos) << message;
    }
    EXPECT_GT(downloading, 0u);
    for (float progress : listener.progress) {
        EXPECT_FALSE(std::isnan(progress));
        EXPECT_GE(progress, 0.0f);
        EXPECT_LE(progress, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Leftovers, LeftoverFiguresTest,
                         ::testing::Values(LeftoverFiguresCase{"WholeFiles", 1.0},
                                           LeftoverFiguresCase{"HalfFiles", 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rovane::launcher::test
