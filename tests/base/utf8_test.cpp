/*
 * Checks UTF-8 validation, the replacement of invalid bytes by U+FFFD, and a comparison that
 * ignores ASCII case but not length.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace rovane::base {

namespace {

TEST(Utf8Test, ValidityOfSequences) {
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"abc", true},
        {"\xE6\x96\x87\xE4\xBB\xB6", true},  // 文件
        {"\xF0\x9F\x98\x80", true},
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xE6\x96", false},          // truncated
        {"\x80", false},
    };
    for (const auto& c : cases) EXPECT_EQ(base::IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

// E6 96 begins a three-byte character that `z` cuts short, so the two bytes together become one EF
// BF BD. Two stray continuation bytes belong to no common sequence and become one replacement
// each, giving six bytes.
TEST(Utf8Test, SanitizeReplacesEachMaximalInvalidSubpart) {
    EXPECT_EQ(base::SanitizeUtf8("a\xE6\x96z"), "a\xEF\xBF\xBDz");
    EXPECT_EQ(base::SanitizeUtf8("\x80\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(base::SanitizeUtf8("ok"), "ok");
}

TEST(Utf8Test, CaseInsensitiveComparisonIsOrdinal) {
    EXPECT_TRUE(base::EqualsIgnoreCase("352441C2", "352441c2"));
    EXPECT_FALSE(base::EqualsIgnoreCase("352441c2", "352441c3"));
    EXPECT_FALSE(base::EqualsIgnoreCase("abc", "abcd"));
}

}  // namespace

}  // namespace rovane::base
