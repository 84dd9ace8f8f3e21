#include "launcher/vdisk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/files.h"
#include "base/log.h"
#include "tests/support/data_file_fixture.h"

namespace rovane::launcher {

namespace {

using formats::VFile;
using launcher::VDisk;
using rovane::test_support::DataFileImage;
using rovane::test_support::PackedFile;
using rovane::test_support::RandomContent;
using rovane::test_support::ReadBytes;
using rovane::test_support::RecordOf;
using rovane::test_support::RecordsOf;
using rovane::test_support::WriteBytes;

class VDiskTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return _folder / name; }

    // Writes `files` as the data file "res" and loads it into `disk`.
    void MakeOldDataFile(const std::vector<PackedFile>& files) {
        WriteBytes(Path("res"), DataFileImage(files));
        ASSERT_TRUE(disk.Load(Path("res")));
    }

    base::TemporaryFolder _folder;
    base::CapturedLog _log;
    VDisk disk;
    // Large enough that the kernel copy path is used; small ones go through the buffer.
    PackedFile a{"a.bundle", RandomContent(300000, 1)};
    PackedFile b{"b.bundle", RandomContent(100, 2)};
    PackedFile c{"sub/c.bundle", RandomContent(70000, 3)};
};

TEST_F(VDiskTest, EmptyDataFileIsFourZeroBytes) {
    // Save writes to the path in `name`; a disk that was never loaded has to be given one first.
    disk.name = Path("res");
    disk.Save();
    EXPECT_EQ(ReadBytes(Path("res")), std::string(4, '\0'));
    VDisk loaded;
    ASSERT_TRUE(loaded.Load(Path("res")));
    // Loading succeeds, yet a disk with no records doesn't count as existing.
    EXPECT_FALSE(loaded.Exists());
    EXPECT_EQ(loaded.ContentStart(), 4);
}

TEST_F(VDiskTest, LoadPlacesRecordsInIndexOrder) {
    MakeOldDataFile({a, b, c});
    ASSERT_EQ(disk.files.size(), 3u);
    int64_t indexEnd =
        int64_t(DataFileImage({a, b, c}).size() - a.content.size() - b.content.size() - c.content.size());
    EXPECT_EQ(disk.ContentStart(), indexEnd);
    EXPECT_EQ(disk.name, Path("res"));
    std::string image = ReadBytes(Path("res"));
    const PackedFile* expected[] = {&a, &b, &c};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(disk.files[i].id, int64_t(i));
        EXPECT_EQ(image.substr(disk.files[i].offset, disk.files[i].len), expected[i]->content) << i;
    }
    EXPECT_EQ(disk.files[1].offset, indexEnd + int64_t(a.content.size()));
}

TEST_F(VDiskTest, DuplicateNamesKeepBothInListAndLayoutTheLaterInTheMap) {
    PackedFile first{"same", "first-content"};
    PackedFile second{"same", "second"};
    MakeOldDataFile({first, b, second});
    ASSERT_EQ(disk.files.size(), 3u);
    EXPECT_NE(disk.files[0].offset, disk.files[2].offset);
    std::string image = ReadBytes(Path("res"));
    EXPECT_EQ(image.substr(disk.files[0].offset, disk.files[0].len), "first-content");
    EXPECT_EQ(image.substr(disk.files[2].offset, disk.files[2].len), "second");
    // The lookup gives the third record, with length 6 for "second"; the first one stays in
    // `files` and keeps its 13 bytes in the layout, so that the offsets of the records after it
    // stay right.
    auto found = disk.GetFile(Path("same"), "");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->len, 6);
    EXPECT_EQ(found->offset, disk.files[2].offset);
    EXPECT_EQ(found->id, 2);
}

TEST_F(VDiskTest, GetFileFindsPlainNamesAndNamesWithFolders) {
    MakeOldDataFile({a, c});
    EXPECT_TRUE(disk.GetFile(Path("a.bundle"), "ignored"));
    // A record with a folder part is found by its whole name under the data file's folder.
    auto nested = disk.GetFile(Path("sub/c.bundle"));
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->name, "sub/c.bundle");
    // Plain names are still found by the final component, wherever the path points.
    EXPECT_TRUE(disk.GetFile("/elsewhere/a.bundle"));
    // Dropping the folder from the path is not enough to match: the stored name is "sub/c.bundle",
    // so neither the bare final component nor another folder finds it.
    EXPECT_FALSE(disk.GetFile(Path("c.bundle")));
    EXPECT_FALSE(disk.GetFile(Path("other/c.bundle")));
}

// Records added one by one (the list grows and moves many times) are all found.
TEST_F(VDiskTest, EveryAddedRecordIsFoundWhileTheListGrows) {
    VDisk grown;
    for (int i = 0; i < 1000; ++i) grown.AddFile("bundle_with_a_long_name_" + std::to_string(i), i, "h");
    // A repeated name adds a second record and takes over the lookup, so name 7 answers with
    // length 7000 from here on.
    grown.AddFile("bundle_with_a_long_name_7", 7000, "later");
    for (int i = 0; i < 1000; ++i) {
        const VFile* file = grown.FindFile("bundle_with_a_long_name_" + std::to_string(i));
        ASSERT_NE(file, nullptr) << i;
        EXPECT_EQ(file->len, i == 7 ? 7000 : i) << i;
    }
    VDisk moved = std::move(grown);
    EXPECT_EQ(moved.GetFile("bundle_with_a_long_name_999")->len, 999);
}

TEST_F(VDiskTest, GetFileFindsOddNamesAsWrittenAndInNormalForm) {
    PackedFile dotted{"x/./y.bundle", "y"};
    PackedFile doubled{"p//q.bundle", "q"};
    MakeOldDataFile({dotted, doubled});
    for (const char* path : {"x/./y.bundle", "p//q.bundle"}) {
        // Normalising the path before the lookup would turn "x/./y.bundle" into "x/y.bundle" and
        // miss the stored name.
        auto found = disk.GetFile(Path(path));
        ASSERT_TRUE(found) << path;
        EXPECT_EQ(found->name, path);
    }
    EXPECT_FALSE(disk.GetFile(Path("x/y.bundle")));  // another name than the stored one
}

TEST_F(VDiskTest, MissingFileLeavesTheDiskAsItWas) {
    MakeOldDataFile({a});
    // A missing file is reported by false, unlike a damaged one, which throws.
    EXPECT_FALSE(disk.Load(Path("none")));
    EXPECT_EQ(disk.files.size(), 1u);
    EXPECT_EQ(disk.name, Path("res"));
}

TEST_F(VDiskTest, DamagedDataFilesAreErrorsAndLeaveTheDiskAsItWas) {
    std::string good = DataFileImage({a, b});
    std::string noCount(2, '\0');
    std::string hugeCount = std::string("\xFF\xFF\xFF\x7F", 4) + good.substr(4);
    std::string negativeCount = std::string("\xFE\xFF\xFF\xFF", 4) + good.substr(4);
    std::string cutIndex = good.substr(0, 12);
    std::string cutContents = good.substr(0, good.size() - 1);
    std::string trailing = good + "x";  // lengths that add up short of the file
    std::string hugeLength = DataFileImage({PackedFile{"x", "abc", "00000000"}});
    hugeLength.replace(3, 8, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x3F", 8));
    // Lengths whose sum overflows a 64-bit total must not wrap around the check.
    std::string overflowing =
        DataFileImage({PackedFile{"x", std::string(10, 'x'), "00000000"}, PackedFile{"y", "", "00000000"}});
    overflowing.replace(overflowing.find("y") + 1, 8, std::string("\xFB\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 8));
    std::string garbage = RandomContent(5000, 9);
    for (const std::string* image : {&noCount, &hugeCount, &negativeCount, &cutIndex, &cutContents, &trailing,
                                     &hugeLength, &overflowing}) {
        MakeOldDataFile({c});
        WriteBytes(Path("bad"), *image);
        EXPECT_ANY_THROW(disk.Load(Path("bad"))) << image->size();
        ASSERT_EQ(disk.files.size(), 1u);
        EXPECT_EQ(disk.files[0].name, "sub/c.bundle");
        EXPECT_EQ(disk.name, Path("res"));
    }
    // Garbage either is refused or describes contents that lie inside the file.
    WriteBytes(Path("bad"), garbage);
    bool loaded = false;
    try {
        loaded = disk.Load(Path("bad"));
    } catch (const std::exception&) {
    }
    if (loaded) {
        for (const auto& file : disk.files) EXPECT_LE(file.offset + file.len, int64_t(garbage.size()));
    }
}

TEST_F(VDiskTest, SaveMatchesTheLayoutAndLeavesLooseFiles) {
    for (const auto& file : {a, b, c}) WriteBytes(Path(file.name), file.content);
    for (const auto& file : {a, b, c})
        disk.AddFile(file.name, int64_t(file.content.size()), RecordOf(file).hash);
    disk.name = Path("res");
    disk.Save();
    EXPECT_EQ(ReadBytes(Path("res")), DataFileImage({a, b, c}));
    EXPECT_TRUE(base::FileExists(Path("sub/c.bundle")));
    EXPECT_FALSE(base::FileExists(Path("res.new")));
}

TEST_F(VDiskTest, SaveWithAMissingLooseFileFailsAndKeepsTheOldFile) {
    MakeOldDataFile({b});
    std::string old = ReadBytes(Path("res"));
    WriteBytes(Path("a.bundle"), a.content);
    VDisk fresh;
    fresh.AddFile(RecordOf(a));
    fresh.AddFile(RecordOf(c));
    fresh.name = Path("res");
    EXPECT_THROW(fresh.Save(), std::system_error);
    EXPECT_EQ(ReadBytes(Path("res")), old);
    EXPECT_FALSE(base::FileExists(Path("res.new")));
}

TEST_F(VDiskTest, UpdatePutsDownloadsFirstThenKeptFilesAndDeletesDownloads) {
    MakeOldDataFile({a, b, c});
    PackedFile newB{"b.bundle", "fresh b"};
    PackedFile d{"d.bundle", RandomContent(80000, 4)};
    WriteBytes(Path(newB.name), newB.content);
    WriteBytes(Path(d.name), d.content);
    // The new b.bundle replaces the kept record of that name, so b moves to the front with the
    // downloads, and a and c follow in their old order.
    disk.Update(Path("res"), RecordsOf({newB, d}), disk.files);
    EXPECT_EQ(ReadBytes(Path("res")), DataFileImage({newB, d, a, c}));
    EXPECT_FALSE(base::FileExists(Path("b.bundle")));
    EXPECT_FALSE(base::FileExists(Path("d.bundle")));
    EXPECT_FALSE(base::FileExists(Path("a.bundle")));  // kept files are never unpacked
    EXPECT_FALSE(base::FileExists(Path("res.new")));
    EXPECT_TRUE(_log.Contains("Delete:" + Path("b.bundle")));
    EXPECT_TRUE(_log.Contains("Delete:" + Path("d.bundle")));
    // The disk still describes the old file until it is loaded again.
    EXPECT_EQ(disk.files.size(), 3u);
}

TEST_F(VDiskTest, UpdateResults) {
    struct Case {
        const char* what;
        std::vector<PackedFile> downloads;
        std::vector<size_t> kept;  // indexes into the old files {a, b, c}
        std::vector<PackedFile> expected;
    };
    PackedFile newA{"a.bundle", "A!"};
    PackedFile newC{"sub/c.bundle", "C!"};
    // A kept record is dropped when a download has its name. The others follow the downloads in
    // the order of the list passed in, not by offset: indexes 2 and 0 give c before a. Old files
    // in neither list, such as b in the first row, disappear.
    std::vector<Case> cases = {
        {"every kept file downloaded anew", {newA, newC}, {0, 2}, {newA, newC}},
        {"nothing downloaded, nothing kept", {}, {}, {}},
        {"only kept files, in old order", {}, {2, 0}, {c, a}},
        {"files the server dropped are left out", {newC}, {0, 2}, {newC, a}},
        {"neighbours in the old file kept together", {}, {0, 1, 2}, {a, b, c}},
        {"a gap between kept files", {}, {0, 2}, {a, c}},
        {"neighbours after a download of the first", {newA}, {0, 1, 2}, {newA, b, c}},
    };
    for (const auto& test : cases) {
        // Update has replaced "res" in the round before, so the old file and the records that
        // `kept` points into are made afresh.
        MakeOldDataFile({a, b, c});
        for (const auto& file : test.downloads) WriteBytes(Path(file.name), file.content);
        std::vector<VFile> saveFiles;
        for (size_t i : test.kept) saveFiles.push_back(disk.files[i]);
        disk.Update(Path("res"), RecordsOf(test.downloads), saveFiles);
        EXPECT_EQ(ReadBytes(Path("res")), DataFileImage(test.expected)) << test.what;
    }
}

// Kept neighbours are copied as ranges of at most one writeback step; the
// result must not depend on where the ranges end.
TEST_F(VDiskTest, ManyKeptNeighboursAreCarriedWholeAcrossWritebackSteps) {
    std::vector<PackedFile> files;
    int64_t total = 0;
    for (int i = 0; total < 2 * VDisk::WRITEBACK_STEP + 1000; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        files.push_back({name, RandomContent(300001 + i, 100 + i)});
        total += int64_t(files.back().content.size());
    }
    MakeOldDataFile(files);
    int copies = 0;
    disk.beforeCopy = [&](const VFile&) { ++copies; };
    disk.Update(Path("res"), {}, disk.files);
    EXPECT_EQ(ReadBytes(Path("res")), DataFileImage(files));
    // The hook still sees every record once.
    EXPECT_EQ(copies, int(files.size()));
}

// The replaced data file and a large packed loose file are freed off the
// caller's thread, but freed: no descriptor of this process keeps them alive
// for long, and they are gone from the folder when Update returns.
TEST_F(VDiskTest, TheReplacedDataFileAndLargeLooseFilesAreReleased) {
    MakeOldDataFile({a, b, c});
    PackedFile large{"large.bundle", RandomContent(size_t(VDisk::FREE_IN_BACKGROUND_FROM) + 5, 9)};
    WriteBytes(Path(large.name), large.content);
    disk.Update(Path("res"), RecordsOf({large}), {disk.files[0]});
    EXPECT_FALSE(base::FileExists(Path(large.name)));
    auto heldOpen = [&] {
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            std::string target = std::filesystem::read_symlink(entry.path(), error).string();
            if (!error && target.rfind(_folder.Path(), 0) == 0 &&
                target.find("(deleted)") != std::string::npos)
                return true;
        }
        return false;
    };
    // Generous: the helper thread only has to run once.
    for (int i = 0; i < 1000 && heldOpen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(heldOpen());
    EXPECT_EQ(ReadBytes(Path("res")), DataFileImage({large, a}));
}

// Many small downloads are read on helper threads ahead of the writer and
// removed on several threads: the result and the log must be those of one
// file after another.
TEST_F(VDiskTest, ManySmallDownloadsArePackedInOrderAndRemovedInOrder) {
    MakeOldDataFile({a, b, c});
    std::vector<PackedFile> downloads;
    for (int i = 0; i < 700; ++i) {
        // Empty files, small ones and, now and then, one the kernel copies.
        const size_t size = i % 97 == 0 ? 70000 + size_t(i) : i % 50 == 0 ? 0 : 1 + size_t(i * 37 % 20000);
        downloads.push_back(
            {"many/f" + std::to_string(i) + ".bundle", RandomContent(size, 1000 + uint64_t(i))});
        WriteBytes(Path(downloads.back().name), downloads.back().content);
    }
    disk.Update(Path("res"), RecordsOf(downloads), {disk.files[0], disk.files[2]});
    std::vector<PackedFile> expected = downloads;
    expected.push_back(a);
    expected.push_back(c);
    EXPECT_EQ(ReadBytes(Path("res")), DataFileImage(expected));
    std::vector<std::string> deleted;
    for (const auto& line : _log.AllLines())
        if (line.rfind("Delete:", 0) == 0) deleted.push_back(line);
    ASSERT_EQ(deleted.size(), downloads.size());
    for (size_t i = 0; i < downloads.size(); ++i) {
        EXPECT_EQ(deleted[i], "Delete:" + Path(downloads[i].name));
        EXPECT_FALSE(base::FileExists(Path(downloads[i].name))) << downloads[i].name;
    }
}

// A download kept at its temporary path is packed from there; it goes, and
// so does an older loose file of its name, which would shadow the record.
TEST_F(VDiskTest, StagedDownloadsArePackedFromWhereTheyLie) {
    MakeOldDataFile({a, b, c});
    PackedFile newB{"b.bundle", "fresh b"};
    PackedFile d{"d.bundle", RandomContent(80000, 4)};
    WriteBytes(Path("staged-b"), newB.content);
    WriteBytes(Path("b.bundle"), "an older b");
    WriteBytes(Path(d.name), d.content);
    disk.Update(Path("res"), RecordsOf({newB, d}), disk.files, {Path("staged-b"), ""});
    EXPECT_EQ(ReadBytes(Path("res")), DataFileImage({newB, d, a, c}));
    for (const char* gone : {"staged-b", "b.bundle", "d.bundle"})
        EXPECT_FALSE(base::FileExists(Path(gone))) << gone;
    EXPECT_TRUE(_log.Contains("Delete:" + Path("staged-b")));
    EXPECT_TRUE(_log.Contains("Delete:" + Path("b.bundle")));
    // One that is the data file itself is refused, and nothing changes.
    MakeOldDataFile({a, b, c});
    const std::string old = ReadBytes(Path("res"));
    EXPECT_ANY_THROW(disk.Update(Path("res"), RecordsOf({newB}), disk.files, {Path("res")}));
    EXPECT_EQ(ReadBytes(Path("res")), old);
}

TEST_F(VDiskTest, OneBadFileAmongManySmallDownloadsFailsTheRebuildAndKeepsEverything) {
    struct Case {
        const char* what;
        bool remove;  // else: write it shorter than its record
        size_t which;
    } cases[] = {
        {"a missing file early", true, 3},
        {"a short file late", false, 590},
        {"a missing file last", true, 599},
    };
    for (const auto& test : cases) {
        MakeOldDataFile({a, b, c});
        const std::string old = ReadBytes(Path("res"));
        std::vector<PackedFile> downloads;
        for (int i = 0; i < 600; ++i) {
            downloads.push_back({"many/f" + std::to_string(i), RandomContent(4096, uint64_t(i))});
            WriteBytes(Path(downloads.back().name), downloads.back().content);
        }
        const std::string bad = Path(downloads[test.which].name);
        if (test.remove) {
            std::filesystem::remove(bad);
        } else {
            WriteBytes(bad, "short");
        }
        EXPECT_ANY_THROW(disk.Update(Path("res"), RecordsOf(downloads), disk.files)) << test.what;
        EXPECT_EQ(ReadBytes(Path("res")), old) << test.what;
        EXPECT_FALSE(base::FileExists(Path("res.new"))) << test.what;
        for (size_t i = 0; i < downloads.size(); ++i) {
            if (i != test.which) {
                EXPECT_TRUE(base::FileExists(Path(downloads[i].name))) << test.what << " " << i;
            }
        }
        base::RemoveAll(Path("many"));
    }
}

TEST_F(VDiskTest, DuplicateKeptRecordsAreCarriedOnce) {
    PackedFile first{"same", "one"};
    PackedFile second{"same", "two!"};
    MakeOldDataFile({first, second});
    // The first of two kept records with one name wins here, while a lookup by name after Load
    // gives the later one.
    disk.Update(Path("res"), {}, disk.files);
    EXPECT_EQ(ReadBytes(Path("res")), DataFileImage({first}));
}

TEST_F(VDiskTest, FailedRebuildsLeaveTheOldDataFileIntact) {
    struct Case {
        const char* what;
        bool writeD;
        std::string dContent;
        int failAtCopy;  // -1: no injected failure
    } cases[] = {
        {"missing loose file", false, "", -1},
        {"loose file of another length", true, "short", -1},
        {"failure before the first copy", true, "", 0},
        {"failure mid-copy", true, "", 2},
    };
    PackedFile d{"d.bundle", RandomContent(90000, 5)};
    for (const auto& test : cases) {
        MakeOldDataFile({a, b, c});
        std::string old = ReadBytes(Path("res"));
        if (test.writeD) WriteBytes(Path(d.name), test.dContent.empty() ? d.content : test.dContent);
        int copies = 0;
        disk.beforeCopy = [&](const VFile&) {
            // The count starts at 0, so -1 never matches and 2 throws at the third call.
            if (copies++ == test.failAtCopy) throw std::runtime_error("injected failure");
        };
        EXPECT_ANY_THROW(disk.Update(Path("res"), RecordsOf({d}), disk.files)) << test.what;
        EXPECT_EQ(ReadBytes(Path("res")), old) << test.what;
        EXPECT_FALSE(base::FileExists(Path("res.new"))) << test.what;
        // The download has to survive the failure, since the next attempt needs it; in the first
        // case it was never written.
        EXPECT_EQ(base::FileExists(Path(d.name)), test.writeD) << test.what;
        // The hook refers to `copies` and `test`, which end with this round.
        disk.beforeCopy = nullptr;
        std::filesystem::remove(Path(d.name));
    }
}

TEST_F(VDiskTest, CrashMidRebuildLeavesTheOldDataFileAndTheNextRebuildSucceeds) {
    MakeOldDataFile({a, b, c});
    std::string old = ReadBytes(Path("res"));
    PackedFile d{"d.bundle", RandomContent(90000, 6)};
    WriteBytes(Path(d.name), d.content);
    // Forked, so that the child works on this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The child is a copy of this process: the hook set in it doesn't reach the parent's `disk`,
    // only its changes to the files remain.
    EXPECT_EXIT(
        {
            int copies = 0;
            disk.beforeCopy = [&](const VFile&) {
                // _exit runs no destructors, so neither the rebuild nor the temporary folder is
                // cleaned up, as after a real crash.
                if (copies++ == 2) ::_exit(7);  // the process dies with the new file half written
            };
            disk.Update(Path("res"), RecordsOf({d}), disk.files);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(ReadBytes(Path("res")), old);
    EXPECT_TRUE(base::FileExists(Path("res.new")));  // the half-written leftover
    EXPECT_TRUE(base::FileExists(Path(d.name)));
    ASSERT_TRUE(disk.Load(Path("res")));
    // The leftover "res.new" must not stop the rebuild or end up in its result.
    disk.Update(Path("res"), RecordsOf({d}), disk.files);
    EXPECT_EQ(ReadBytes(Path("res")), DataFileImage({d, a, b, c}));
    EXPECT_FALSE(base::FileExists(Path("res.new")));
}

TEST_F(VDiskTest, UnsafeNamesAreRefusedBeforeAnythingIsWritten) {
    base::TemporaryFolder outside;
    // Leads out of the data file's folder and, when both temporary folders share a parent, into
    // `outside`, where a write would be seen.
    std::string escape = "../" + base::FinalComponent(outside.Path()) + "/evil";
    MakeOldDataFile({a});
    std::string old = ReadBytes(Path("res"));
    VFile bad;
    bad.name = escape;
    bad.len = 3;
    VFile absolute;
    absolute.name = outside / "abs";
    for (const auto& record : {bad, absolute}) {
        // Names are checked in both lists: as a download here and as a kept record below, where
        // the bad one comes after a good one.
        EXPECT_THROW(disk.Update(Path("res"), {record}, disk.files), base::InvalidDataError);
        std::vector<VFile> kept = disk.files;
        kept.push_back(record);
        EXPECT_THROW(disk.Update(Path("res"), {}, kept), base::InvalidDataError);
    }
    EXPECT_EQ(ReadBytes(Path("res")), old);
    EXPECT_FALSE(base::FileExists(Path("res.new")));
    EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
}

// A list that names the data file among the downloads would have it packed
// into itself and then deleted as a packed loose file.
TEST_F(VDiskTest, ADownloadNamedLikeTheDataFileIsRefusedAndTheDataFileStays) {
    MakeOldDataFile({a, b});
    std::string old = ReadBytes(Path("res"));
    // Two spellings of one path, so comparing the names as plain text would let the second
    // through.
    for (const char* name : {"res", "./res"}) {
        VFile record;
        record.name = name;
        // The true size of the data file, so that a check of the length can't be what refuses the
        // record.
        record.len = int64_t(old.size());
        EXPECT_THROW(disk.Update(Path("res"), {record}, disk.files), base::InvalidDataError) << name;
        EXPECT_EQ(ReadBytes(Path("res")), old) << name;
        EXPECT_FALSE(base::FileExists(Path("res.new"))) << name;
    }
    EXPECT_FALSE(_log.Contains("Delete:" + Path("res")));
}

TEST_F(VDiskTest, WriteStreamCopiesExactlyFromMemoryAndFiles) {
    std::string content = RandomContent(3 << 20, 8);
    base::BinaryReader memory(content);
    memory.Seek(5);
    base::BinaryWriter out;
    // Starts at 5 and leaves the last 5 bytes, so the request for 6 more below must throw instead
    // of copying a short piece.
    disk.WriteStream(int64_t(content.size()) - 10, memory, out);
    EXPECT_EQ(out.Bytes(), content.substr(5, content.size() - 10));
    EXPECT_EQ(memory.Position(), int64_t(content.size()) - 5);
    EXPECT_THROW(disk.WriteStream(6, memory, out), base::EndOfStreamError);

    WriteBytes(Path("blob"), content);
    base::BinaryWriter all;
    disk.WriteFile(Path("blob"), all);
    EXPECT_EQ(all.Bytes(), content);
}

}  // namespace

namespace {

// The data file at `path` with the byte at `offset` flipped.
void FlipByte(const std::string& path, int64_t offset) {
    std::string bytes = ReadBytes(path);
    bytes[static_cast<size_t>(offset)] = static_cast<char>(bytes[static_cast<size_t>(offset)] ^ 0x40);
    WriteBytes(path, bytes);
}

std::vector<std::string> NamesOf(const std::vector<VDisk::Damage>& damaged) {
    std::vector<std::string> names;
    for (const auto& damage : damaged) names.push_back(damage.record.name);
    return names;
}

}  // namespace

// A loose file of a kept record counts only when it is that record's content:
// a stale one (left by an interrupted rebuild of another version) neither
// drops the record nor stays to shadow it.
TEST_F(VDiskTest, KeptRecordsWithStaleLooseFilesAreCarriedAndTheStaleFilesGo) {
    struct Case {
        const char* what;
        std::string looseA;  // the loose file "a.bundle" beside the data file
    };
    std::string sameLengthOtherBytes = a.content;
    sameLengthOtherBytes[100] = static_cast<char>(sameLengthOtherBytes[100] ^ 1);
    const Case cases[] = {
        {"another length", "v2 of a"},
        {"the right length and another CRC", sameLengthOtherBytes},
        {"the record's own bytes", a.content},
    };
    PackedFile d{"d.bundle", RandomContent(5000, 8)};
    for (const auto& test : cases) {
        MakeOldDataFile({a, b, c});
        WriteBytes(Path(a.name), test.looseA);
        WriteBytes(Path(c.name), "v2 of c");
        WriteBytes(Path(d.name), d.content);
        auto damaged = disk.Update(Path("res"), RecordsOf({d}), disk.files);
        EXPECT_TRUE(damaged.empty()) << test.what;
        EXPECT_EQ(ReadBytes(Path("res")), DataFileImage({d, a, b, c})) << test.what;
        EXPECT_FALSE(base::FileExists(Path(a.name))) << test.what;
        EXPECT_FALSE(base::FileExists(Path(c.name))) << test.what;
    }
}

// Each kept record is checked against its CRC-32 as it is copied; a damaged
// one is left out (and named), the others are carried, whatever lies around it.
TEST_F(VDiskTest, DamagedKeptRecordsAreLeftOutOfTheRebuildAndNamed) {
    struct Case {
        const char* what;
        std::vector<std::string> flipped;  // records with one byte flipped in their body
        std::vector<PackedFile> expected;
    };
    PackedFile d{"d.bundle", RandomContent(5000, 8)};
    const Case cases[] = {
        {"nothing damaged", {}, {d, a, b, c}},
        {"the first of three neighbours", {"a.bundle"}, {d, b, c}},
        {"the middle one", {"b.bundle"}, {d, a, c}},
        {"two of them", {"a.bundle", "sub/c.bundle"}, {d, b}},
    };
    for (const auto& test : cases) {
        MakeOldDataFile({a, b, c});
        for (const auto& name : test.flipped) {
            const VFile* record = disk.FindFile(Path(name));
            ASSERT_NE(record, nullptr);
            FlipByte(Path("res"), record->offset + record->len / 2);
        }
        WriteBytes(Path(d.name), d.content);
        auto damaged = disk.Update(Path("res"), RecordsOf({d}), disk.files);
        EXPECT_EQ(NamesOf(damaged), test.flipped) << test.what;
        EXPECT_EQ(ReadBytes(Path("res")), DataFileImage(test.expected)) << test.what;
        EXPECT_FALSE(base::FileExists(Path("res.new"))) << test.what;
        EXPECT_FALSE(base::FileExists(Path(d.name))) << test.what;
    }
}

// The index must describe the file exactly; a damaged one is refused by Load
// and salvaged record by record: what lies inside the file is kept (to be
// checked), the rest is named.
TEST_F(VDiskTest, AnIndexThatDoesNotMatchItsContentsIsRefusedAndSalvaged) {
    const std::string good = DataFileImage({a, b, c});
    struct Case {
        const char* what;
        std::string image;
        std::vector<std::string> salvaged;
        std::vector<std::string> damaged;  // by CheckRecords, of the salvaged ones
        std::vector<std::string> outside;
    };
    std::string shortA = good;  // a's length in the index one less
    const size_t aLength = shortA.find("a.bundle") + 8;
    shortA[aLength] = static_cast<char>(shortA[aLength] - 1);
    const Case cases[] = {
        {"bytes after the last record", good + "trailing", {"a.bundle", "b.bundle", "sub/c.bundle"}, {}, {}},
        {"cut inside the last record",
         good.substr(0, good.size() - 10),
         {"a.bundle", "b.bundle"},
         {},
         {"sub/c.bundle"}},
        {"a length one short",
         shortA,
         {"a.bundle", "b.bundle", "sub/c.bundle"},
         {"a.bundle", "b.bundle", "sub/c.bundle"},
         {}},
    };
    for (const auto& test : cases) {
        WriteBytes(Path("bad"), test.image);
        VDisk loaded;
        EXPECT_THROW(loaded.Load(Path("bad")), std::exception) << test.what;
        VDisk salvaged;
        std::vector<std::string> outside;
        for (const auto& file : salvaged.Salvage(Path("bad"))) outside.push_back(file.name);
        std::vector<std::string> kept;
        for (const auto& file : salvaged.files) kept.push_back(file.name);
        EXPECT_EQ(kept, test.salvaged) << test.what;
        EXPECT_EQ(outside, test.outside) << test.what;
        EXPECT_EQ(NamesOf(salvaged.CheckRecords()), test.damaged) << test.what;
        // The rebuild from what checks out is a data file that Load accepts.
        auto damaged = salvaged.Update(Path("bad"), {}, salvaged.files);
        EXPECT_EQ(NamesOf(damaged), test.damaged) << test.what;
        EXPECT_TRUE(loaded.Load(Path("bad"))) << test.what;
        EXPECT_EQ(loaded.files.size(), test.salvaged.size() - test.damaged.size()) << test.what;
    }
    // Told a record's true length (the version file lists it with that hash),
    // the salvage lays the others out right: nothing is damaged.
    WriteBytes(Path("bad"), shortA);
    VDisk known;
    const auto trueLength = [&](const VFile& file) -> std::optional<int64_t> {
        if (file.name == a.name) return int64_t(a.content.size());
        return std::nullopt;
    };
    EXPECT_TRUE(known.Salvage(Path("bad"), trueLength).empty());
    EXPECT_TRUE(known.CheckRecords().empty());
    WriteBytes(Path("bad"), good.substr(0, 12));
    VDisk cut;
    EXPECT_ANY_THROW(cut.Salvage(Path("bad")));
}

TEST_F(VDiskTest, CheckRecordsNamesEveryRecordWhoseBytesDiffer) {
    MakeOldDataFile({a, b, c});
    EXPECT_TRUE(disk.CheckRecords().empty());
    FlipByte(Path("res"), disk.files[2].offset);
    FlipByte(Path("res"), disk.files[0].offset + disk.files[0].len - 1);
    EXPECT_EQ(NamesOf(disk.CheckRecords()), (std::vector<std::string>{"a.bundle", "sub/c.bundle"}));
    // A signed digest is checked too, where one is given.
    FlipByte(Path("res"), disk.files[2].offset);
    FlipByte(Path("res"), disk.files[0].offset + disk.files[0].len - 1);
    auto wrongDigest = [](const VFile& file) {
        return file.name == "b.bundle" ? std::string(64, '0') : std::string();
    };
    auto damaged = disk.CheckRecords(wrongDigest);
    ASSERT_EQ(NamesOf(damaged), (std::vector<std::string>{"b.bundle"}));
    EXPECT_NE(damaged[0].why.find("SHA-256"), std::string::npos) << damaged[0].why;
}

}  // namespace rovane::launcher
