// The native callbacks that script delegates become when scripts hand them to
// engine operations (event listeners, timers, the dispatcher, asset loads):
// the engine's event callbacks by the names under which the native type
// registry knows them, and the two ways a script delegate turns into one.
//   ConvertScriptDelegate: through the convertor registered for a native
//     delegate type in the delegate's own domain (the convertor decides what
//     the callback does, e.g. what becomes of a script exception);
//   WrapScriptAction: a script Action<...> as a plain forwarding callback,
//     which the domain allows only for a registered method signature.
// Both refuse with std::invalid_argument (null, not a delegate, a domain that
// is not a script domain, a missing registration). The callbacks keep their
// delegate through a GC handle and may run on any thread. Any attached thread.
#pragma once

#include <mono/metadata/object.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "script/runtime/delegate_forwarding.h"
#include "script/runtime/domain.h"
#include "script/runtime/script_delegate.h"

namespace rovane::script {

// The engine's event callbacks without and with one argument.
using EventCallback = std::function<void()>;
using StringEventCallback = std::function<void(std::string)>;
using BoolEventCallback = std::function<void(bool)>;
using FloatEventCallback = std::function<void(float)>;
using IntEventCallback = std::function<void(int32_t)>;

inline constexpr const char* EVENT_CALLBACK = "Rovane.Engine.Events.EventCallback";
inline constexpr const char* STRING_EVENT_CALLBACK = "Rovane.Engine.Events.EventCallback<System.String>";
inline constexpr const char* BOOL_EVENT_CALLBACK = "Rovane.Engine.Events.EventCallback<System.Boolean>";
inline constexpr const char* FLOAT_EVENT_CALLBACK = "Rovane.Engine.Events.EventCallback<System.Single>";
inline constexpr const char* INT_EVENT_CALLBACK = "Rovane.Engine.Events.EventCallback<System.Int32>";

// The engine's event callback type for listeners with arguments A...
template <typename... A>
struct EventCallbackName;
template <>
struct EventCallbackName<> {
    static constexpr const char* VALUE = EVENT_CALLBACK;
};
template <>
struct EventCallbackName<std::string> {
    static constexpr const char* VALUE = STRING_EVENT_CALLBACK;
};
template <>
struct EventCallbackName<bool> {
    static constexpr const char* VALUE = BOOL_EVENT_CALLBACK;
};
template <>
struct EventCallbackName<float> {
    static constexpr const char* VALUE = FLOAT_EVENT_CALLBACK;
};
template <>
struct EventCallbackName<int32_t> {
    static constexpr const char* VALUE = INT_EVENT_CALLBACK;
};

namespace detail {
// The script delegate `callback` and the script domain it belongs to.
ScriptDelegate DelegateOf(MonoObject* callback, Domain*& domain);
void RequireMethodSignature(const Domain& domain, const ScriptDelegate& wrapped,
                            const std::vector<std::string>& signature);
}  // namespace detail

template <typename F>
F ConvertScriptDelegate(std::string_view nativeType, MonoObject* callback) {
    Domain* domain = nullptr;
    ScriptDelegate wrapped = detail::DelegateOf(callback, domain);
    return domain->Delegates().ConvertToDelegate<F>(nativeType, wrapped);
}

// `signature` names the script types of the arguments, as registered.
template <typename... A>
std::function<void(A...)> WrapScriptAction(MonoObject* callback, const std::vector<std::string>& signature) {
    Domain* domain = nullptr;
    ScriptDelegate wrapped = detail::DelegateOf(callback, domain);
    detail::RequireMethodSignature(*domain, wrapped, signature);
    return Forwarding<void, A...>()(wrapped);
}

}  // namespace rovane::script
