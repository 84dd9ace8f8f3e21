/*
 * Exercises the file helpers on a temporary folder: atomic writes and copies, whole-file reads,
 * path splitting and the check that a path stays inside a folder. It also covers the log capture
 * that other tests use. Missing files show up in two ways: ReadFile returns no value, while
 * CopyFileAtomic throws.
 */
#include "base/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "base/log.h"

namespace rovane::base {

namespace {

TEST(FilesTest, AtomicWriteReplacesContentAndLeavesNoTemporary) {
    base::TemporaryFolder folder;
    std::string path = folder / "prefs";
    base::WriteFileAtomic(path, "old");
    base::WriteFileAtomic(path, "new");
    EXPECT_EQ(base::ReadFile(path).value(), "new");
    // New content goes to a neighbour with the suffix ".writing" first, and that file must be gone
    // after a successful write.
    EXPECT_FALSE(base::FileExists(path + ".writing"));
}

TEST(FilesTest, ReadFileReadsEmptyFilesAndKernelFilesThatMisreportTheirSize) {
    base::TemporaryFolder folder;
    base::WriteFileAtomic(folder / "empty", "");
    // An empty file gives an empty string, which differs from the missing value for a file that is
    // not there.
    EXPECT_EQ(base::ReadFile(folder / "empty"), std::optional<std::string>(""));
    auto status = base::ReadFile("/proc/self/status");
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("Name:"), std::string::npos);
    // sysfs reports a whole page as the size of a short file.
    auto state = base::ReadFile("/sys/class/net/lo/operstate");
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->empty());
    // The text must end where the data ends, not at the reported page size.
    EXPECT_LT(state->size(), 64u);
    EXPECT_FALSE(base::ReadFile(folder / "missing"));
    // A folder opens as a stream and reports an enormous size: no file to read.
    EXPECT_FALSE(base::ReadFile(folder.Path()));
}

TEST(FilesTest, CopyFileAtomicReplacesTheTargetWholeAndLeavesItOnFailure) {
    base::TemporaryFolder folder;
    base::WriteFileAtomic(folder / "from", std::string(300000, 'x'));
    base::WriteFileAtomic(folder / "to", "old");
    base::CopyFileAtomic(folder / "from", folder / "to");
    EXPECT_EQ(base::ReadFile(folder / "to"), std::string(300000, 'x'));
    // The source is missing, so the copy fails. The target must keep the 300000 bytes of the
    // earlier copy, and no temporary file may stay behind.
    EXPECT_THROW(base::CopyFileAtomic(folder / "missing", folder / "to"), std::system_error);
    EXPECT_EQ(base::FileLength(folder / "to"), 300000);
    EXPECT_FALSE(base::FileExists(folder / "to.writing"));
}

TEST(FilesTest, PathPieces) {
    EXPECT_EQ(base::FolderPart("a/b/c.txt"), "a/b");
    EXPECT_EQ(base::FolderPart("c.txt"), "");
    EXPECT_EQ(base::FinalComponent("a/b/c.txt"), "c.txt");
    // A backslash separates path components just as a slash does.
    EXPECT_EQ(base::FinalComponent("a\\b"), "b");
}

// The decision rests on the resolved location, not on the text of the path. The folder itself
// counts as inside, and "project-other" does not, although its name starts with "project".
TEST(FilesTest, ResolvesInsideFollowsLinksToWhereTheyLead) {
    base::TemporaryFolder folder;
    base::CreateDirectories(folder / "project/sub");
    base::CreateDirectories(folder / "project-other");
    base::WriteFileAtomic(folder / "project/sub/file", "x");
    base::WriteFileAtomic(folder / "project-other/file", "y");
    std::filesystem::create_symlink(folder / "project/sub/file", folder / "project/in");
    // A relative link is resolved from the folder that holds it, so this one leads out of project
    // to its neighbour.
    std::filesystem::create_symlink("../project-other/file", folder / "project/out");
    std::filesystem::create_symlink("sub", folder / "project/subdir");
    struct Case {
        std::string path;
        bool inside;
    } cases[] = {
        {folder / "project/sub/file", true},
        {folder / "project", true},
        {folder / "project/in", true},
        {folder / "project/subdir/file", true},
        {folder / "project/out", false},  // a neighbour whose name starts the same
        {folder / "project/sub/../../project-other/file", false},
        {"/etc/passwd", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::ResolvesInside(c.path, folder / "project"), c.inside) << c.path;
    // Nothing lies inside a folder that does not exist.
    EXPECT_FALSE(base::ResolvesInside(folder / "project/sub/file", folder / "missing"));
}

// All levels land in one list in the order of the calls, and an exception is logged by its what()
// text. Contains matches the level as well as the text, so the warning "two" is not found as Info.
TEST(LogTest, CaptureSeesLevelsAndText) {
    base::CapturedLog log;
    base::Debug::Log("one");
    base::Debug::LogWarning("two");
    base::Debug::LogError("three");
    base::Debug::LogException(std::runtime_error("boom"));
    EXPECT_EQ(log.AllLines(), (std::vector<std::string>{"one", "two", "three", "boom"}));
    EXPECT_TRUE(log.Contains(base::LogLevel::Warning, "two"));
    EXPECT_FALSE(log.Contains(base::LogLevel::Info, "two"));
}

}  // namespace

}  // namespace rovane::base
