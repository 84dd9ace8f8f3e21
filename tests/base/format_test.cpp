/*
 * Checks Format against the text that .NET composite formatting gives, and that malformed patterns
 * throw. The good cases form a table of finished strings, each compared with its expected text and
 * reported by name.
 */
#include "base/format.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace rovane::base {

namespace {

struct FormatCase {
    const char* name;
    // Filled while the table is being built, so a Format call that throws ends the test before any
    // case is compared.
    std::string actual;
    const char* expected;
};

// Doubled braces stand for one literal brace, so "{{{0}}}" with 5 gives "{5}". A positive width
// pads on the left and a negative one on the right. A value that rounds to zero loses its minus
// sign.
TEST(FormatTest, CompositeFormatsMatchDotNet) {
    const FormatCase cases[] = {
        {"positional", base::Format("{0}/{1}", 3, 7), "3/7"},
        {"repeated and reordered", base::Format("{1}{0}{1}", "a", "b"), "bab"},
        {"fixed two decimals", base::Format("{0:f2}MB/s", 1.5f), "1.50MB/s"},
        {"fixed rounds", base::Format("{0:f2}", 2.345), "2.35"},
        {"integral under f2", base::Format("{0:f2}B", int64_t{1023}), "1023.00B"},
        {"escaped braces", base::Format("{{{0}}}", 5), "{5}"},
        {"full-width colon", base::Format("Copying files：{0}/{1}", 0, 4), "Copying files：0/4"},
        {"float shortest", base::Format("{0}", 0.1f), "0.1"},
        {"double shortest", base::Format("{0}", 0.25), "0.25"},
        {"bool", base::Format("{0} {1}", true, false), "True False"},
        {"negative int", base::Format("{0}", -1), "-1"},
        {"unsigned 64", base::Format("{0}", uint64_t{18446744073709551615ull}), "18446744073709551615"},
        {"alignment", base::Format("[{0,4}][{1,-3}]", 7, "x"), "[   7][x  ]"},
        {"hex", base::Format("{0:x8}", 0x352441c2u), "352441c2"},
        {"grouped", base::Format("{0:n2}", 1234567.891), "1,234,567.89"},
        {"grouped negative", base::Format("{0:n0}", -1234), "-1,234"},
        {"grouped three digits", base::Format("{0:n1}", 999.0), "999.0"},
        {"grouped four digits", base::Format("{0:n0}", 1000), "1,000"},
        {"no negative zero", base::Format("{0:f2}", -0.001), "0.00"},
        {"newline in format", base::Format("a={0}\nb={1}", 1, 2), "a=1\nb=2"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// In order: a placeholder left open, a lone closing brace, an index with no argument, a name in
// place of an index, and an unknown format letter.
TEST(FormatTest, MalformedFormatsThrow) {
    EXPECT_THROW(base::Format("{0", 1), std::invalid_argument);
    EXPECT_THROW(base::Format("0}", 1), std::invalid_argument);
    EXPECT_THROW(base::Format("{1}", 1), std::invalid_argument);
    EXPECT_THROW(base::Format("{x}", 1), std::invalid_argument);
    EXPECT_THROW(base::Format("{0:q}", 1.0), std::invalid_argument);
}

}  // namespace

}  // namespace rovane::base
