#include "formats/record_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "formats/vfile_map.h"

namespace rovane::formats {

namespace {

namespace detail = rovane::formats::detail;

TEST(RecordPathsTest, UnsafeNamesAreRefused) {
    struct Case {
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
    EXPECT_EQ(detail::JoinRecordPath("/d/DLC", "a"), "/d/DLC/a");
    EXPECT_EQ(detail::JoinRecordPath("/d/DLC/", "sub/a"), "/d/DLC/sub/a");
    // An empty folder is the current folder, never the root.
    EXPECT_EQ(detail::JoinRecordPath("", "sub"), "sub");

    struct Case {
        std::string path, folder;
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

// Every spelling of a record's path finds it: the plain one with one lookup,
// the others through their normal form or the final component.
TEST(RecordPathsTest, FindRecordFindsEverySpellingOfAPath) {
    auto records = std::make_shared<const std::vector<formats::VFile>>([] {
        std::vector<formats::VFile> list(3);
        list[0].name = "a.bundle";
        list[1].name = "sub/b.bundle";
        list[2].name = "c";
        return list;
    }());
    const formats::VFileMap map(records);
    struct Case {
        std::string folder, path;
        const char* found;  // the record's name, or null
    } cases[] = {
        {"/d/DLC", "/d/DLC/a.bundle", "a.bundle"},
        {"/d/DLC/", "/d/DLC/a.bundle", "a.bundle"},
        {"/d/DLC", "/d/DLC/sub/b.bundle", "sub/b.bundle"},
        {"/d/DLC", "/d/DLC//sub/b.bundle", "sub/b.bundle"},
        {"/d/DLC", "/d/DLC/./sub/b.bundle", "sub/b.bundle"},
        {"/d/DLC", "/d/DLC/x/../sub/b.bundle", "sub/b.bundle"},
        {"/d/DLC", "/elsewhere/a.bundle", "a.bundle"},  // by its final component
        {"/d/DLC", "/d/DLC/other/b.bundle", nullptr},   // a name with a folder needs it
        {"/d/DLC", "/d/DLCx/c", "c"},                   // not inside: by its final component
        {"", "sub/b.bundle", "sub/b.bundle"},
        {"", "a.bundle", "a.bundle"},
        {"/d/DLC", "/d/DLC/missing", nullptr},
    };
    for (const auto& c : cases) {
        const formats::VFile* file = detail::FindRecord(map, c.folder, c.path);
        if (c.found == nullptr) {
            EXPECT_EQ(file, nullptr) << c.path;
        } else {
            ASSERT_NE(file, nullptr) << c.path;
            EXPECT_EQ(file->name, c.found) << c.path;
            EXPECT_EQ(file, &(*records)[size_t(file - records->data())]) << "the list's own record";
        }
    }
}

TEST(RecordPathsTest, NormalNames) {
    for (const char* name : {"a", "sub/a", ".hidden", "a..b"})
        EXPECT_TRUE(detail::IsNormalRecordName(name)) << name;
    for (const char* name : {"", "/a", "a//b", "./a", "a/.", "a/../b", "a\\b", "a/"})
        EXPECT_FALSE(detail::IsNormalRecordName(name)) << name;
}

}  // namespace

}  // namespace rovane::formats
