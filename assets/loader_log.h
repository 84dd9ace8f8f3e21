// The asset loader's log lines: every line it writes starts with "[Assets]".
// Main thread only, as the loader is.
#pragma once

#include <string>
#include <string_view>

#include "base/log.h"

namespace rovane::assets::detail {

inline constexpr std::string_view LOG_PREFIX = "[Assets]";

inline void Log(std::string_view text) {
    base::Debug::Log(std::string(LOG_PREFIX) + std::string(text));
}
inline void LogWarning(std::string_view text) {
    base::Debug::LogWarning(std::string(LOG_PREFIX) + std::string(text));
}
inline void LogError(std::string_view text) {
    base::Debug::LogError(std::string(LOG_PREFIX) + std::string(text));
}

}  // namespace rovane::assets::detail
