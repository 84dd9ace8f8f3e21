// How the script runtime runs script code: Mono's IL interpreter (the default,
// as on devices that forbid generating code; it starts only beside framework
// images compiled ahead of time at build time, whose code Mono uses in its root
// domain alone, so a game domain runs the framework interpreted as well) or
// the JIT. Fixed when the runtime starts, once per process. Pure values; any
// thread.
#pragma once

#include <optional>
#include <string_view>

namespace rovane::script {

enum class ExecutionMode { Interpreter, Jit };

std::string_view ModeName(ExecutionMode mode);  // "interpreter", "jit"
std::optional<ExecutionMode> ParseExecutionMode(std::string_view text);

}  // namespace rovane::script
