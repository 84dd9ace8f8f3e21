/*
 * Checks that DataFileRepair finds damaged records by comparing the data file with a loaded VDisk,
 * and that records handed over with Post come out of Take once. Post, Take and Made are static and
 * share state across the process.
 */
#include "launcher/data_file_repair.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/log.h"
#include "launcher/vdisk.h"
#include "tests/support/data_file_fixture.h"

namespace rovane::launcher {

namespace {

using formats::VFile;
using launcher::DataFileRepair;
using launcher::VDisk;
using rovane::test_support::DataFileImage;
using rovane::test_support::PackedFile;
using rovane::test_support::RandomContent;
using rovane::test_support::ReadBytes;
using rovane::test_support::WriteBytes;

// Keeps the order of the records, so comparisons against it check order as well as names.
std::vector<std::string> NamesOf(const std::vector<VFile>& records) {
    std::vector<std::string> names;
    for (const VFile& record : records) names.push_back(record.name);
    return names;
}

TEST(DataFileRepairTest, DamagedRecordsNamesAndLogsEachRecordWhoseBytesDiffer) {
    base::TemporaryFolder folder;
    base::CapturedLog log;
    const std::string path = folder / "res";
    PackedFile a{"a.bundle", RandomContent(5000, 1)};
    PackedFile b{"b.bundle", RandomContent(100, 2)};
    WriteBytes(path, DataFileImage({a, b}));
    VDisk disk;
    ASSERT_TRUE(disk.Load(path));
    EXPECT_TRUE(DataFileRepair::DamagedRecords(disk).empty());

    std::string bytes = ReadBytes(path);
    // The second record is b.bundle. Changing its first byte must leave a.bundle out of the list.
    const auto offset = static_cast<size_t>(disk.files[1].offset);
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x40);
    WriteBytes(path, bytes);
    EXPECT_EQ(NamesOf(DataFileRepair::DamagedRecords(disk)), std::vector<std::string>{"b.bundle"});
    const auto warnings = log.Lines(base::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the text after the bracket open.
    EXPECT_EQ(warnings[0].rfind("The record 'b.bundle' of " + path + " is damaged (", 0), 0u) << warnings[0];

    // A data file that cannot be read names no record (the failure is logged).
    std::filesystem::remove(path);
    EXPECT_TRUE(DataFileRepair::DamagedRecords(disk).empty());
    EXPECT_FALSE(log.Lines(base::LogLevel::Exception).empty());
}

TEST(DataFileRepairTest, PostedRecordsAreTakenOnceAndEveryPostCounts) {
    // Other tests in the same process may have posted already, so the counts are compared with
    // this starting value.
    const int before = DataFileRepair::Made();
    VFile damaged;
    damaged.name = "a.bundle";
    DataFileRepair::Post({damaged});
    EXPECT_EQ(DataFileRepair::Made(), before + 1);
    EXPECT_EQ(NamesOf(DataFileRepair::Take()), std::vector<std::string>{"a.bundle"});
    EXPECT_TRUE(DataFileRepair::Take().empty());
    // An empty post carries no records but still raises the count, here to before + 2.
    DataFileRepair::Post({});
    EXPECT_EQ(DataFileRepair::Made(), before + 2);
}

}  // namespace

}  // namespace rovane::launcher
