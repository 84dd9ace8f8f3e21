/*
 * Checks that Concat joins strings and integers into the same text that Format gives for the same
 * arguments, up to the limits of 64-bit integers.
 */
#include "base/concat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/format.h"

namespace rovane::base {

namespace {

// The pieces print as composite formatting prints the same arguments.
TEST(ConcatTest, PiecesPrintAsFormatPrintsThem) {
    const std::string name = "a.bundle";
    EXPECT_EQ(base::Concat("i = ", size_t(3), " count ", size_t(10)),
              base::Format("i = {0} count {1}", size_t(3), size_t(10)));
    EXPECT_EQ(base::Concat("File Saved: ", name, ",", std::string_view("/tmp/x"), " size: ", 16384),
              base::Format("File Saved: {0},{1} size: {2}", name, "/tmp/x", 16384));
    EXPECT_EQ(
        base::Concat(std::numeric_limits<int64_t>::min(), "/", std::numeric_limits<uint64_t>::max()),
        base::Format("{0}/{1}", std::numeric_limits<int64_t>::min(), std::numeric_limits<uint64_t>::max()));
    // Nothing is put between the pieces, so -1, 0 and 7 run together as "-107".
    EXPECT_EQ(base::Concat(-1, 0, int32_t(7)), "-107");
    EXPECT_EQ(base::Concat(), "");
    // Empty pieces add nothing, and no pieces at all give an empty string.
    EXPECT_EQ(base::Concat("", name, ""), name);
}

}  // namespace

}  // namespace rovane::base
