/*
 * Pins down which record names are accepted and how folder and name are joined into a path and
 * split again. Names and paths are handled as plain text here, with no file touched. The yes/no
 * test and the throwing check run over the same table, so a name refused by one and let through by
 * the other fails.
 */
#include "launcher/record_paths.h"

#include <gtest/gtest.h>

namespace {

namespace detail = Rovane::Core::detail;

TEST(RecordPathsTest, UnsafeNamesAreRefused) {
    struct Case {
        // A std::string rather than a C string, so that the row with a NUL inside keeps its three
        // bytes.
        std::string name;
        bool safe;
    } cases[] = {
        {"a.bundle", true},
        {"sub/dir/a.bundle", true},
        {"a..b", true},
        {"..a/b", true},
        {"", false},
        {"/etc/passwd", false},
        {"\\share\\x", false},
        {"C:/x", false},
        {"..", false},
        {"../x", false},
        {"sub/../../x", false},
        {"sub/..", false},
        {"sub\\..\\..\\x", false},
        {std::string("a\0b", 3), false},
        // Names that stand for a folder, not a file: removing or replacing
        // them would take the folder (the whole save folder for ".").
        {".", false},
        {"./", false},
        {"a/.", false},
        {"./a", false},
        {"sub/./a", false},
        {"sub/", false},
        {"sub\\", false},
        {"a//b", false},
        {".hidden", true},
        {"a.", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detail::IsSafeRecordName(c.name), c.safe) << c.name;
        if (c.safe)
            EXPECT_NO_THROW(detail::CheckRecordName(c.name, "ver"));
        else
            EXPECT_THROW(detail::CheckRecordName(c.name, "ver"), base::InvalidDataError) << c.name;
    }
}

TEST(RecordPathsTest, JoinAndRelativeNames) {
    // The separator is added when the folder lacks one and isn't doubled when it ends in one.
    EXPECT_EQ(detail::JoinRecordPath("/d/DLC", "a"), "/d/DLC/a");
    EXPECT_EQ(detail::JoinRecordPath("/d/DLC/", "sub/a"), "/d/DLC/sub/a");
    // An empty folder is the current folder, never the root.
    EXPECT_EQ(detail::JoinRecordPath("", "sub"), "sub");

    struct Case {
        std::string path, folder;
        // Empty when the path isn't below the folder. "/d/DLCx/a" starts with the same letters as
        // "/d/DLC", so a bare prefix comparison would fail that row.
        std::optional<std::string> relative;
    } cases[] = {
        {"/d/DLC/sub/a.bundle", "/d/DLC", "sub/a.bundle"},
        {"/d/DLC//sub/a.bundle", "/d/DLC/", "sub/a.bundle"},
        {"/d/DLC/a", "/d/DLC", "a"},
        {"/d/other/a", "/d/DLC", std::nullopt},
        {"/d/DLCx/a", "/d/DLC", std::nullopt},
        {"sub/a", "", "sub/a"},
        {"/abs/a", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(detail::RelativeRecordName(c.path, c.folder), c.relative) << c.path;
}

}  // namespace
