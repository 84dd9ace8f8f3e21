/*
 * Turns a step into text by using its number as an index, so NAMES must keep the enumeration's
 * order and grow with it.
 */
#include "launcher/step.h"

#include <array>
#include <string_view>

namespace rovane::launcher {

std::string StepName(Step step) {
    static constexpr std::array<std::string_view, 6> NAMES = {"Wait",     "Copy",     "Coping",
                                                              "Versions", "Prepared", "Download"};
    const auto index = static_cast<int32_t>(step);
    if (index >= 0 && index < static_cast<int32_t>(NAMES.size())) {
        return std::string(NAMES[static_cast<size_t>(index)]);
    }
    return std::to_string(index);
}

}  // namespace rovane::launcher
