/*
 * Turns an execution mode into its name and exact, case-sensitive text back into a mode, accepting
 * "interp" only when reading.
 */
#include "script/runtime/execution_mode.h"

namespace rovane::script {

std::string_view ModeName(ExecutionMode mode) {
    return mode == ExecutionMode::Jit ? "jit" : "interpreter";
}

std::optional<ExecutionMode> ParseExecutionMode(std::string_view text) {
    if (text == "jit") return ExecutionMode::Jit;
    if (text == "interpreter" || text == "interp") return ExecutionMode::Interpreter;
    return std::nullopt;
}

}  // namespace rovane::script
