// A direct native entry into one script method, for calls made often (per
// frame, per event): Mono's unmanaged thunk of the method, typed as the C++
// signature Sig = R(A...). Checked once when made: the parameter count and each
// type must match the method (int32_t, int64_t, float, double, bool,
// MonoString*, MonoObject* for any reference type; an instance method takes its
// target as the first MonoObject*). Calls switch to the method's domain and
// bring managed exceptions back as ScriptException. About 15 times cheaper than
// ScriptMethod::Invoke under the JIT. Copyable; any attached thread.
#pragma once

#include <mono/metadata/object.h>

#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "script/runtime/detail/mono_support.h"
#include "script/runtime/script_heartbeat.h"
#include "script/runtime/script_method.h"

namespace rovane::script {

namespace detail {
// MONO_TYPE codes a C++ parameter or result type stands for; -1 for reference types.
template <typename T>
constexpr int TypeCode() {
    if constexpr (std::is_same_v<T, void>) return 0x01;
    if constexpr (std::is_same_v<T, bool>) return 0x02;
    if constexpr (std::is_same_v<T, int32_t>) return 0x08;
    if constexpr (std::is_same_v<T, int64_t>) return 0x0a;
    if constexpr (std::is_same_v<T, float>) return 0x0c;
    if constexpr (std::is_same_v<T, double>) return 0x0d;
    if constexpr (std::is_same_v<T, MonoString*>) return 0x0e;
    if constexpr (std::is_same_v<T, MonoObject*>) return -1;
    return -2;
}
void CheckThunkSignature(MonoMethod* method, int result, const std::vector<int>& parameters);
}  // namespace detail

template <typename Sig>
class ScriptThunk;

template <typename R, typename... A>
class ScriptThunk<R(A...)> {
  public:
    static_assert(((detail::TypeCode<A>() != -2) && ...) && detail::TypeCode<R>() != -2,
                  "script thunks take int32_t, int64_t, float, double, bool, MonoString* or MonoObject*");

    // std::invalid_argument when the signature does not match the method.
    explicit ScriptThunk(const ScriptMethod& method) : _domain(method.Domain()), _method(method.Native()) {
        detail::CheckThunkSignature(method.Native(), detail::TypeCode<R>(), {detail::TypeCode<A>()...});
        // Compiled code belongs to the domain it was compiled in (its statics
        // among it): the entry is made in the method's domain.
        detail::DomainScope scope(_domain);
        _entry = reinterpret_cast<Entry>(mono_method_get_unmanaged_thunk(method.Native()));
    }

    R operator()(A... arguments) const {
        detail::DomainScope scope(_domain);
        ScriptHeartbeat::Scope call(_method);
        MonoException* failure = nullptr;
        if constexpr (std::is_void_v<R>) {
            _entry(arguments..., &failure);
            detail::ThrowIfManaged(reinterpret_cast<MonoObject*>(failure));
        } else {
            R result = _entry(arguments..., &failure);
            detail::ThrowIfManaged(reinterpret_cast<MonoObject*>(failure));
            return result;
        }
    }

  private:
    using Entry = R (*)(A..., MonoException**);
    MonoDomain* _domain;
    MonoMethod* _method;
    Entry _entry = nullptr;
};

}  // namespace rovane::script
