// The call bindings of the script API: one entry per internal call that the
// API assembly declares, generated at build time from the assembly. Each entry
// names the call ("Rovane.Core.Log::Print"), carries a thunk of the call's exact
// native signature that Mono calls, and the handler that serves the call by
// default. The runtime installs every thunk once per process; each thunk
// dispatches to the handler that won in the calling domain's redirection table
// (the first registration for a call wins). No C++ exception leaves a thunk:
// failures become managed exceptions raised into the calling script.
#pragma once

#include <mono/metadata/object.h>

#include <exception>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "script/runtime/redirection_handler.h"

namespace rovane::script {

// Script API value types cross into native code as the engine's own types:
// they must keep the plain layout of their managed structs.
static_assert(std::is_trivially_copyable_v<engine::Vector2> && sizeof(engine::Vector2) == 2 * sizeof(float));
static_assert(std::is_trivially_copyable_v<engine::Vector3> && sizeof(engine::Vector3) == 3 * sizeof(float));
static_assert(std::is_trivially_copyable_v<engine::Quaternion> &&
              sizeof(engine::Quaternion) == 4 * sizeof(float));
static_assert(std::is_trivially_copyable_v<engine::Color> && sizeof(engine::Color) == 4 * sizeof(float));

struct CallBinding {
    CallBinding(const char* name, const std::type_info& signature) : name(name), signature(signature) {}
    const char* name;
    std::type_index signature;
    int id = -1;  // position in the runtime's list, given when installed
};

struct CallBindingEntry {
    CallBinding* binding;
    void* thunk;
    RedirectionHandler handler;
};

using CallBindingTable = std::vector<CallBindingEntry>;

namespace detail {
// The handler that serves `binding` in the calling thread's current domain;
// throws when that domain is not a script domain or has no handler for it.
const RedirectionHandler& WinningHandler(const CallBinding& binding);
// The managed exception to raise for a C++ failure (a ScriptException gives
// back its original managed exception).
MonoException* ManagedException(std::exception_ptr error) noexcept;
[[noreturn]] void Raise(MonoException* error);

template <typename Sig>
struct Dispatcher;

template <typename R, typename... A>
struct Dispatcher<R(A...)> {
    static R Invoke(const CallBinding& binding, MonoException*& error, A... args) noexcept {
        try {
            return WinningHandler(binding).As<R(A...)>()(args...);
        } catch (...) {
            error = ManagedException(std::current_exception());
        }
        if constexpr (!std::is_void_v<R>) return R{};
    }

    // No C++ object is alive in this frame when the managed exception is
    // raised: Mono unwinds it without running destructors.
    static R Call(const CallBinding& binding, A... args) {
        MonoException* error = nullptr;
        if constexpr (std::is_void_v<R>) {
            Invoke(binding, error, args...);
            if (error != nullptr) Raise(error);
        } else {
            R result = Invoke(binding, error, args...);
            if (error != nullptr) Raise(error);
            return result;
        }
    }
};
}  // namespace detail

template <typename Sig, typename... A>
auto Dispatch(const CallBinding& binding, A... args) {
    return detail::Dispatcher<Sig>::Call(binding, args...);
}

}  // namespace rovane::script
