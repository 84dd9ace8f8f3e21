/*
 * Runs one table of texts through the three integer parsers, so each text shows where the 32-bit
 * signed, 32-bit unsigned and 64-bit ranges part. A text that isn't wholly a decimal number, or
 * doesn't fit the type, gives zero instead of a clamped or wrapped value.
 */
#include "launcher/string_extension.h"

#include <gtest/gtest.h>

#include <string>

namespace rovane::launcher {

namespace {

using launcher::StringExtension;

// One text with the result expected from each parser. "2147483648" is one past the signed 32-bit
// range, so it gives 0 there but its full value in the other two.
struct NumberCase {
    std::string text;
    int32_t intValue;
    uint32_t uintValue;
    int64_t int64Value;
};

TEST(StringExtensionTest, ParsesDecimalOrGivesZero) {
    const NumberCase cases[] = {
        {"42", 42, 42u, 42},
        {"  -17 ", -17, 0u, -17},
        {"+8", 8, 8u, 8},
        {"-0", 0, 0u, 0},
        {"2147483647", 2147483647, 2147483647u, 2147483647},
        {"2147483648", 0, 2147483648u, 2147483648LL},
        {"-2147483648", INT32_MIN, 0u, -2147483648LL},
        {"-2147483649", 0, 0u, -2147483649LL},
        {"4294967295", 0, 4294967295u, 4294967295LL},
        {"4294967296", 0, 0u, 4294967296LL},
        {"9223372036854775807", 0, 0u, INT64_MAX},
        {"-9223372036854775808", 0, 0u, INT64_MIN},
        {"9223372036854775808", 0, 0u, 0},
        {"99999999999999999999999", 0, 0u, 0},
        {"", 0, 0u, 0},
        {"   ", 0, 0u, 0},
        {"-", 0, 0u, 0},
        {"12a", 0, 0u, 0},
        {"1 2", 0, 0u, 0},
        {"1.5", 0, 0u, 0},
        {"1,000", 0, 0u, 0},
        {"0x10", 0, 0u, 0},
        {"--1", 0, 0u, 0},
    };
    for (const auto& c : cases) {
        // The quotes in the failure message make blank and empty texts visible.
        EXPECT_EQ(StringExtension::IntValue(c.text), c.intValue) << '"' << c.text << '"';
        EXPECT_EQ(StringExtension::UIntValue(c.text), c.uintValue) << '"' << c.text << '"';
        EXPECT_EQ(StringExtension::Int64Value(c.text), c.int64Value) << '"' << c.text << '"';
    }
}

}  // namespace

}  // namespace rovane::launcher
