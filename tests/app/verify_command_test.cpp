/*
 * Runs the built `rovane verify` against a device whose data file is intact, damaged, repaired or
 * absent, and checks exit codes, output and the bytes on disk. The fixture publishes a small
 * version and copies its `ver` and `res` to the device, so each test starts from a clean match.
 * Damage then alters one record in place, and the repair test serves the published folder over
 * HTTP to the same command.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/files.h"
#include "base/format.h"
#include "launcher/vdisk.h"
#include "tests/support/command_runner.h"
#include "tests/support/data_file_fixture.h"
#include "tests/support/holding_server.h"

namespace rovane::app {

namespace {

using rovane::test_support::ReadBytes;
using rovane::test_support::RunRovane;
using rovane::test_support::WriteBytes;

// A publication of three files on a server folder, and a device whose save
// folder holds the same "ver" and "res".
class VerifyCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary()))
            << "build the rovane target first";
        for (int i = 0; i < 3; ++i)
            WriteBytes(server / base::Format("file{0}.bin", i),
                       rovane::test_support::RandomContent(20000 + i, 40 + i));
        auto published = RunRovane({"publish", server.Path(), "--version", "4"});
        ASSERT_EQ(published.exitCode, 0) << published.err;
        // Copying the two files by hand gives the device a complete data file without running an
        // update, so no server is needed until a repair.
        for (const char* name : {"ver", "res"}) WriteBytes(device + "/DLC/" + name, ReadBytes(server / name));
    }
    // Flips one byte inside the record `name` of the device's data file.
    void Damage(const std::string& name) {
        // The record's offset comes from the data file's own index. A failed ASSERT here leaves
        // just this helper, and the calling test carries on.
        launcher::VDisk disk;
        ASSERT_TRUE(disk.Load(Res()));
        const auto record = disk.GetFile(name);
        ASSERT_TRUE(record.has_value());
        std::string bytes = ReadBytes(Res());
        // XOR with a nonzero mask changes the byte whatever its value was, and the file keeps its
        // length, so every record's offset still holds. The record must be longer than 100 bytes.
        bytes[static_cast<size_t>(record->offset + 100)] ^= 0x10;
        WriteBytes(Res(), bytes);
    }
    std::string Res() const { return device + "/DLC/res"; }

    base::TemporaryFolder server;
    base::TemporaryFolder folder;
    // Declared after `folder`, because its initializer reads `folder`.
    std::string device = folder / "device";
};

TEST_F(VerifyCommandTest, AnIntactDataFileExitsZero) {
    auto result = RunRovane({"verify", "--data", device});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("all 3 records are intact"), std::string::npos) << result.out;
}

TEST_F(VerifyCommandTest, DamageIsListedAndExitsOneRepairedOrNot) {
    Damage("file1.bin");
    const std::string damaged = ReadBytes(Res());
    auto found = RunRovane({"verify", "--data", device});
    EXPECT_EQ(found.exitCode, 1);
    EXPECT_NE(found.out.find("damaged  file1.bin: "), std::string::npos) << found.out;
    // One line on standard output means the two intact records are not listed; the summary goes to
    // standard error.
    EXPECT_EQ(std::count(found.out.begin(), found.out.end(), '\n'), 1) << found.out;
    EXPECT_NE(found.err.find("1 damaged of 3 records; not repaired"), std::string::npos) << found.err;
    // Without --repair the command must leave the data file byte for byte as it was.
    EXPECT_EQ(ReadBytes(Res()), damaged);

    rovane::test_support::HoldingServer http(server.Path());
    const int port = http.Start();
    auto repaired = RunRovane({"verify", "--data", device, "--repair", "--base-url",
                               base::Format("http://127.0.0.1:{0}/", port), "--platform", "LinuxPlayer"});
    // Still 1 after a successful repair, since this run did find damage; the plain verify at the
    // end returns 0.
    EXPECT_EQ(repaired.exitCode, 1);
    EXPECT_NE(repaired.err.find("repaired: fetched 1 files"), std::string::npos) << repaired.err;
    std::vector<std::string> paths;
    for (const auto& seen : http.Requests()) paths.push_back(seen.path);
    // A repair asks for `ver` first and then just the damaged file, not for the two intact ones.
    EXPECT_EQ(paths, (std::vector<std::string>{"ver", "file1.bin"}));
    // Every record holds the published bytes (the fetched one now first).
    launcher::VDisk disk;
    ASSERT_TRUE(disk.Load(Res()));
    ASSERT_EQ(disk.files.size(), 3u);
    EXPECT_EQ(disk.files[0].name, "file1.bin");
    const std::string bytes = ReadBytes(Res());
    for (const auto& record : disk.files)
        EXPECT_TRUE(bytes.substr(size_t(record.offset), size_t(record.len)) ==
                    ReadBytes(server / record.name))
            << record.name;
    EXPECT_EQ(RunRovane({"verify", "--data", device}).exitCode, 0);
}

TEST_F(VerifyCommandTest, UsageErrorsExitTwoAndAMissingDataFileOne) {
    EXPECT_EQ(RunRovane({"verify"}).exitCode, 2);
    EXPECT_EQ(RunRovane({"verify", "--data", device, "--repair"}).exitCode, 2);
    auto missing = RunRovane({"verify", "--data", folder / "nothing"});
    // The same exit code as for damage, so the message is what tells the two apart.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("There is no data file"), std::string::npos) << missing.err;
}

}  // namespace

}  // namespace rovane::app
