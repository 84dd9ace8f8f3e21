// StringExtension: text-to-number helpers of the launcher. Each gives the
// number written in decimal in the text (surrounding white space and a
// leading sign allowed), or 0 when the text is not such a number or does not
// fit the type. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace rovane::launcher {

class StringExtension {
  public:
    static int32_t IntValue(std::string_view s);
    static uint32_t UIntValue(std::string_view s);
    static int64_t Int64Value(std::string_view s);
};

}  // namespace rovane::launcher
