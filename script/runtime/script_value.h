// A value passed to or returned from script code: nothing (null or no
// result), a boolean, a 32- or 64-bit integer, a 32- or 64-bit float, a text or
// any other managed object. Arguments convert to the parameter's type where the
// conversion loses nothing a caller would notice (an int for a float or long
// parameter, a text for object); anything else is refused with
// std::invalid_argument. Results of other primitive types widen to int64 or double.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "script/runtime/script_object.h"

namespace rovane::script {

using Value = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, ScriptObject>;
using ValueList = std::vector<Value>;

}  // namespace rovane::script
