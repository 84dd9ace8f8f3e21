/*
 * Damages the data file of an installed device in known ways and checks that DataFileCheck lists
 * the damage and that its repair brings back the server's content. Each test installs version 2
 * first, which also loads the records of "res" into disk, and the helpers that look up or change a
 * record depend on that. The fixture's Check builds a DataFileCheck, whose own Check returns a
 * Result; Repair then takes that Result and writes its outcome into it.
 */
#include "launcher/data_file_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/files.h"
#include "launcher/vdisk.h"
#include "tests/launcher/launcher_e2e_fixture.h"
#include "tests/support/crc_forgery.h"
#include "tests/support/data_file_fixture.h"
#include "tools/publish/signing_key.h"

namespace rovane::launcher::test {
namespace {

using formats::VFile;
using launcher::DataFileCheck;
using launcher::VDisk;
using rovane::test_support::ReadBytes;
using rovane::test_support::WriteBytes;
using tools::SigningKey;

class DataFileCheckTest : public LauncherE2ETest {
  public:
    // Version 2 installed on the device by the launcher.
    void InstallVersion2(const rovane::test_support::PublishOptions& options = {}) {
        // The caller's options are const, so the fillers go into a copy. Twenty files of 4096
        // bytes give the tests named records in which positions 0 to 4095 are valid.
        rovane::test_support::PublishOptions withFillers = options;
        withFillers.fillerFiles = 20;
        withFillers.fillerSize = 4096;
        Publish(withFillers);
        StartServer();
        auto launcher = Launch();
        RunToGame(*launcher);
        ASSERT_TRUE(disk.Load(SavePath() + "res"));
    }
    DataFileCheck Check(const std::string& trustedPem = {}) const {
        DataFileCheck::Options options;
        options.saveFolder = SavePath();
        options.trustedKeyPem = trustedPem;
        options.baseUrl = BaseUrl();
        options.platformFolder = "Android";
        return DataFileCheck(options);
    }
    // The reference points into disk.files and holds only until disk is loaded again. An unknown
    // name throws, so a misspelt record ends the test instead of damaging some other place.
    const VFile& Record(const std::string& name) const {
        for (const auto& file : disk.files)
            if (file.name == name) return file;
        throw std::out_of_range(name);
    }
    // The position counts from the start of the record and must stay below its length, or the flip
    // lands outside it. XOR with 1 changes the byte whatever its value and keeps the file length;
    // a second flip at the same place would undo the first.
    void FlipByte(const std::string& name, int64_t at) {
        std::string bytes = ReadBytes(SavePath() + "res");
        const auto position = static_cast<size_t>(Record(name).offset + at);
        bytes[position] = static_cast<char>(bytes[position] ^ 1);
        WriteBytes(SavePath() + "res", bytes);
    }
    // A set drops order and repeats, so the tests compare which names are damaged and not how the
    // check walks the file.
    static std::set<std::string> Names(const DataFileCheck::Result& result) {
        std::set<std::string> names;
        for (const auto& damage : result.damaged) names.insert(damage.name);
        return names;
    }

    VDisk disk;
};

TEST_F(DataFileCheckTest, AnIntactDeviceHasNothingDamaged) {
    InstallVersion2();
    const auto result = Check().Check();
    EXPECT_TRUE(result.damaged.empty());
    EXPECT_EQ(result.records, disk.files.size());
    // A missing file gives -1 here, which cannot pass for a real length.
    EXPECT_EQ(result.length, base::FileLength(SavePath() + "res").value_or(-1));
}

// Each damage is found and listed, and the repair fetches exactly the
// damaged files (and the server's "ver"), ending with the server's content.
TEST_F(DataFileCheckTest, DamageIsListedAndTheRepairFetchesExactlyIt) {
    struct Case {
        const char* what;
        std::function<void(DataFileCheckTest&)> damage;
        std::set<std::string> listed;
        std::vector<std::string> fetched;  // besides "ver"
    };
    const std::vector<Case> cases = {
        {"one flipped byte",
         [](DataFileCheckTest& test) { test.FlipByte("filler_0003.bin", 10); },
         {"filler_0003.bin"},
         {"filler_0003.bin"}},
        {"two records",
         [](DataFileCheckTest& test) {
             test.FlipByte("filler_0003.bin", 10);
             // 4095 is the last byte of a 4096-byte filler, so this also tests the end of a
             // record's range.
             test.FlipByte("filler_0011.bin", 4095);
         },
         {"filler_0003.bin", "filler_0011.bin"},
         {"filler_0003.bin", "filler_0011.bin"}},
        {"bytes after the last record",
         [](DataFileCheckTest& test) {
             // The added bytes belong to no record, so the damage is listed under "res" itself,
             // and the repair needs no file from the server besides "ver".
             WriteBytes(test.SavePath() + "res", ReadBytes(test.SavePath() + "res") + "tail");
         },
         {"res"},
         {}},
        {"a cut index",
         [](DataFileCheckTest& test) { std::filesystem::resize_file(test.SavePath() + "res", 30); },
         {"res"},
         {"res"}},
    };
    for (const auto& test : cases) {
        InstallVersion2();
        test.damage(*this);
        const DataFileCheck check = Check();
        auto result = check.Check();
        EXPECT_EQ(Names(result), test.listed) << test.what;
        // Forgets the requests made by the installation, so that Fetched shows those of the repair
        // alone.
        server->ClearRequests();
        check.Repair(result);
        EXPECT_TRUE(result.repaired) << test.what << ": " << result.repairProblem;
        std::vector<std::string> expected = {"ver"};
        expected.insert(expected.end(), test.fetched.begin(), test.fetched.end());
        EXPECT_EQ(Fetched(), expected) << test.what;
        EXPECT_EQ(result.fetchedFiles, test.fetched.size()) << test.what;
        EXPECT_TRUE(check.Check().damaged.empty()) << test.what;
        ExpectDeviceHoldsVersion2();
        server.reset();
        // With the server and the device gone, the next case installs from nothing and cannot
        // inherit this one's damage.
        base::RemoveAll(device);
    }
}

TEST_F(DataFileCheckTest, AServerThatMovedOnIsNotUsedAndTheDataFileStays) {
    InstallVersion2();
    FlipByte("filler_0003.bin", 10);
    // Read after the flip: a refused repair has to leave even the damaged bytes as they were.
    const std::string before = ReadBytes(SavePath() + "res");
    rovane::test_support::PublishVersion(content, root / "content", 3);
    server->ClearRequests();
    const DataFileCheck check = Check();
    auto result = check.Check();
    check.Repair(result);
    EXPECT_FALSE(result.repaired);
    EXPECT_NE(result.repairProblem.find("another version (3)"), std::string::npos) << result.repairProblem;
    EXPECT_EQ(ReadBytes(SavePath() + "res"), before);
    // With "ver" as the sole request, the version is compared before any content is asked for.
    EXPECT_EQ(Fetched(), (std::vector<std::string>{"ver"}));
}

// Bytes changed so that their CRC-32 stays the same pass every check but
// the signed SHA-256.
TEST_F(DataFileCheckTest, WithATrustedKeyTheSha256CatchesWhatTheCrcCannot) {
    const SigningKey key = SigningKey::Generate();
    rovane::test_support::PublishOptions options;
    options.signingKey = &key;
    // Has to be set before InstallVersion2, which launches the launcher that uses these settings.
    configure = [pem = key.PublicPem()](launcher::LauncherSettings& settings) { settings.trustedKey = pem; };
    InstallVersion2(options);
    const VFile& record = Record("filler_0005.bin");
    const std::string res = SavePath() + "res";
    WriteBytes(res, rovane::test_support::ForgeSameCrc(ReadBytes(res), static_cast<size_t>(record.offset),
                                                       static_cast<size_t>(record.len),
                                                       static_cast<size_t>(record.offset) + 7));
    // The same bytes pass without the key and fail with it, so the key alone makes the difference.
    EXPECT_TRUE(Check().Check().damaged.empty());
    const auto result = Check(key.PublicPem()).Check();
    ASSERT_EQ(Names(result), (std::set<std::string>{"filler_0005.bin"}));
    EXPECT_NE(result.damaged[0].why.find("SHA-256"), std::string::npos) << result.damaged[0].why;
    // A key that did not sign the statement is refused outright.
    EXPECT_THROW(Check(SigningKey::Generate().PublicPem()).Check(), std::exception);
}

}  // namespace
}  // namespace rovane::launcher::test
