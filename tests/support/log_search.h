// Substring searches over a captured engine log, for tests whose expected
// line embeds a path or a reason chosen at run time.
#pragma once

#include <string_view>

#include "base/log.h"

namespace rovane::test_support {

inline bool LogHas(const base::CapturedLog& log, base::LogLevel level, std::string_view part) {
    for (const auto& line : log.Lines(level))
        if (line.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace rovane::test_support
