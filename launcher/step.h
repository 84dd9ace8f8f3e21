// Step: how far the update controller's check has come. The controller keeps
// one value; a restarted check resumes at the step where the last one
// stopped. Stored as int32. Plain value; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace rovane::launcher {

enum class Step : int32_t {
    Wait = 0,
    Copy = 1,
    Coping = 2,
    Versions = 3,
    Prepared = 4,
    Download = 5,
};

// The member's name ("Wait", "Copy", ...), as the controller's log lines
// print it; the number itself for a value outside the enumeration.
std::string StepName(Step step);

}  // namespace rovane::launcher
