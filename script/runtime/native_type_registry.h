// The native types that registrations may name: delegate types (C++
// std::function types, each registered under a name together with the script
// type names of its parameters and result) and plain native types that only
// appear as arguments. A delegate convertor may only be registered for a name
// registered here as a delegate type. Owned by the Runtime (process-wide, like
// the type system it describes); any thread.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace rovane::script {

struct NativeTypeInfo {
    std::string name;
    bool isDelegate = false;
    std::optional<std::type_index> function;  // the std::function type of a delegate type
    std::vector<std::string> parameters;      // script type names of the parameters
    std::optional<std::string> result;        // script type name of the result; none for no result
};

namespace detail {
template <typename F>
struct FunctionShape;
template <typename R, typename... A>
struct FunctionShape<std::function<R(A...)>> {
    static constexpr size_t ARITY = sizeof...(A);
    static constexpr bool HAS_RESULT = !std::is_void_v<R>;
};
}  // namespace detail

class NativeTypeRegistry {
  public:
    // Registers (or re-registers) the delegate type `name` as the std::function
    // type F. The parameter list must match F's arity and `result` must be given
    // exactly when F returns something; std::invalid_argument otherwise.
    template <typename F>
    void RegisterDelegateType(std::string name, std::vector<std::string> parameters,
                              std::optional<std::string> result = std::nullopt) {
        using Shape = detail::FunctionShape<F>;
        if (parameters.size() != Shape::ARITY || result.has_value() != Shape::HAS_RESULT) {
            throw std::invalid_argument("delegate type " + name +
                                        ": parameter list does not match its function type");
        }
        NativeTypeInfo info{name, true, std::type_index(typeid(F)), std::move(parameters), std::move(result)};
        Store(std::move(info));
    }

    // Registers a native type that is not a delegate type.
    void RegisterType(std::string name);

    std::optional<NativeTypeInfo> Find(std::string_view name) const;

  private:
    void Store(NativeTypeInfo info);
    mutable std::mutex _mutex;
    std::unordered_map<std::string, NativeTypeInfo> _types;
};

}  // namespace rovane::script
