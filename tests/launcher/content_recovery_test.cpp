// Keeping the content that worked, and bringing it back: the files of the
// save folder at each step, and what a kill at each step leaves once the
// next start has finished what was cut short (a step that throws stands for
// the kill here; the launcher's restart tests kill a real process).
#include "launcher/content_recovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "base/files.h"
#include "tests/support/data_file_fixture.h"

namespace rovane::launcher {

namespace {

using launcher::ContentRecovery;
using rovane::test_support::PackedFile;
using rovane::test_support::ReadBytes;
using rovane::test_support::WriteBytes;

struct Killed {};

class ContentRecoveryTest : public ::testing::Test {
  protected:
    std::string Ver(int version) const {
        return rovane::test_support::VersionFileImage(version, {PackedFile{"res", Res(version)}});
    }
    std::string Res(int version) const { return "data file of version " + std::to_string(version); }
    std::string Path(const std::string& name) const { return save + name; }

    // Version 2 on the device, kept, then version 3 installed over it the way
    // the controller does (a new "ver", a new "res" renamed into place).
    void InstallOverKept(ContentRecovery& recovery) {
        WriteBytes(Path("ver"), Ver(2));
        WriteBytes(Path("res"), Res(2));
        recovery.Preserve();
        WriteBytes(Path("ver"), Ver(3));
        WriteBytes(Path("res.new"), Res(3));
        std::filesystem::rename(Path("res.new"), Path("res"));
    }
    // "ver" and "res" belong together, and a kept pair is whole.
    void ExpectUsablePair(int expected) const {
        EXPECT_EQ(ReadBytes(Path("ver")), Ver(expected));
        EXPECT_EQ(ReadBytes(Path("res")), Res(expected));
        if (base::FileExists(Path("ver.prev"))) {
            EXPECT_EQ(ReadBytes(Path("ver.prev")), Ver(2));
            EXPECT_EQ(ReadBytes(Path("res.prev")), Res(2));
        } else {
            EXPECT_FALSE(base::FileExists(Path("res.prev")));
        }
    }

    base::TemporaryFolder folder;
    std::string save = folder / "DLC/";
};

TEST_F(ContentRecoveryTest, TheKeptPairComesBackAndTheFailedRecordIsRemembered) {
    ContentRecovery recovery(save);
    InstallOverKept(recovery);
    EXPECT_TRUE(recovery.HasPrevious());
    EXPECT_EQ(ReadBytes(Path("res.prev")), Res(2));
    WriteBytes(Path("res.sig"), "statement of version 3");
    ContentRecovery::Notice notice = recovery.Restore("RunGame threw\nat Program.RunGame");
    EXPECT_EQ(notice.failedVersion, 3);
    EXPECT_EQ(notice.restoredVersion, 2);
    EXPECT_EQ(notice.reason, "RunGame threw\nat Program.RunGame");
    ExpectUsablePair(2);
    EXPECT_FALSE(recovery.HasPrevious());
    // The data file's statement was the failed content's.
    EXPECT_FALSE(base::FileExists(Path("res.sig")));
    EXPECT_TRUE(recovery.IsFailed(Ver(3)));
    EXPECT_FALSE(recovery.IsFailed(Ver(2)));
    EXPECT_FALSE(recovery.IsFailed(Ver(4)));
    // Another start finds nothing to finish.
    ContentRecovery(save).ResumeInterrupted();
    ExpectUsablePair(2);
    recovery.ForgetFailure();
    EXPECT_FALSE(recovery.IsFailed(Ver(3)));
}

TEST_F(ContentRecoveryTest, KeepingIsALinkWhereItCanBeAndNeverReplacesContentThatStarted) {
    ContentRecovery recovery(save);
    InstallOverKept(recovery);
    struct stat kept {};
    ASSERT_EQ(::stat(Path("res.prev").c_str(), &kept), 0);
    EXPECT_EQ(kept.st_nlink, 1u);  // the other name went when "res" was replaced
    // Version 4 arrives before version 3 ever started: version 2 stays kept.
    WriteBytes(Path("ver"), Ver(4));
    WriteBytes(Path("res"), Res(4));
    recovery.Preserve();
    EXPECT_EQ(ReadBytes(Path("ver.prev")), Ver(2));
    EXPECT_EQ(ReadBytes(Path("res.prev")), Res(2));
    // Started: the kept pair goes.
    recovery.Commit();
    EXPECT_FALSE(recovery.HasPrevious());
    EXPECT_FALSE(base::FileExists(Path("res.prev")));
    EXPECT_EQ(ReadBytes(Path("ver")), Ver(4));

    // A link, not a copy, while "res" is the same file.
    recovery.Preserve();
    struct stat res {};
    struct stat link {};
    ASSERT_EQ(::stat(Path("res").c_str(), &res), 0);
    ASSERT_EQ(::stat(Path("res.prev").c_str(), &link), 0);
    EXPECT_EQ(res.st_ino, link.st_ino);
}

TEST_F(ContentRecoveryTest, WhatStandsForTheDevicesRecordBeforeAnyUpdate) {
    ContentRecovery recovery(save);
    // Nothing on the device: nothing to keep.
    base::CreateDirectories(save);
    recovery.Preserve();
    EXPECT_FALSE(recovery.HasPrevious());
    // A data file without any record: nothing either.
    WriteBytes(Path("res"), Res(1));
    recovery.Preserve();
    EXPECT_FALSE(recovery.HasPrevious());
    // The shipped record copied beside the shipped data file stands for "ver".
    WriteBytes(Path("ver.tmp"), Ver(1));
    recovery.Preserve();
    ASSERT_TRUE(recovery.HasPrevious());
    EXPECT_EQ(ReadBytes(Path("ver.prev")), Ver(1));
    WriteBytes(Path("ver"), Ver(2));
    recovery.Restore("no start");
    EXPECT_EQ(ReadBytes(Path("ver")), Ver(1));
    EXPECT_EQ(ReadBytes(Path("res")), Res(1));
}

TEST_F(ContentRecoveryTest, AKillAtAnyStepOfARestoreLeavesAUsablePairOnceTheNextStartFinishes) {
    struct Case {
        int step;
        int version;  // what the next start ends with
    };
    // Before step 1 nothing says the content failed: the next start tries it
    // again (it is still new content), with the kept pair intact.
    const Case cases[] = {{1, 3}, {2, 2}, {3, 2}, {4, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("killed before step " + std::to_string(c.step));
        base::RemoveAll(save);
        ContentRecovery recovery(save);
        InstallOverKept(recovery);
        recovery.beforeStep = [&](const char* operation, int step) {
            if (std::string(operation) == "restore" && step == c.step) throw Killed{};
        };
        EXPECT_THROW(recovery.Restore("boom"), Killed);
        ContentRecovery next(save);
        next.ResumeInterrupted();
        ExpectUsablePair(c.version);
        EXPECT_EQ(next.HasPrevious(), c.version == 3);
        EXPECT_EQ(next.IsFailed(Ver(3)), c.step > 1);
    }
}

TEST_F(ContentRecoveryTest, AKeepOrACommitCutShortLeavesNothingBehind) {
    for (int step : {1, 2}) {
        SCOPED_TRACE("keep killed before step " + std::to_string(step));
        base::RemoveAll(save);
        WriteBytes(Path("ver"), Ver(2));
        WriteBytes(Path("res"), Res(2));
        ContentRecovery recovery(save);
        recovery.beforeStep = [&](const char* operation, int at) {
            if (std::string(operation) == "keep" && at == step) throw Killed{};
        };
        EXPECT_THROW(recovery.Preserve(), Killed);
        ContentRecovery(save).ResumeInterrupted();
        ExpectUsablePair(2);
        EXPECT_FALSE(base::FileExists(Path("res.prev")));
        EXPECT_FALSE(base::FileExists(Path("ver.prev")));
    }
    // A commit removes the mark first; a kill after that leaves the data file's copy alone.
    base::RemoveAll(Path("ver.prev"));
    WriteBytes(Path("res.prev"), Res(2));
    ContentRecovery(save).ResumeInterrupted();
    EXPECT_FALSE(base::FileExists(Path("res.prev")));
    ExpectUsablePair(2);
}

}  // namespace

}  // namespace rovane::launcher
