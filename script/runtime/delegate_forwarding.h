// The usual delegate convertor: the native delegate keeps the wrapped script
// delegate and, when invoked, calls it with the same arguments in the same
// order and returns its result unchanged. Arguments and results are the
// types script::Value holds (texts, bools, ints, floats, ScriptObject).
// `Forwarding<R, A...>()` is the convertor for std::function<R(A...)>.
#pragma once

#include <functional>
#include <type_traits>

#include "script/runtime/script_delegate.h"

namespace rovane::script {

template <typename R, typename... A>
std::function<std::function<R(A...)>(const ScriptDelegate&)> Forwarding() {
    return [](const ScriptDelegate& wrapped) {
        return std::function<R(A...)>([wrapped](A... arguments) -> R {
            Value result = wrapped.Invoke({Value(arguments)...});
            if constexpr (!std::is_void_v<R>) return std::get<R>(result);
        });
    };
}

}  // namespace rovane::script
