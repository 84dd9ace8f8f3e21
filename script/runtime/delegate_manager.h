// A domain's delegate registrations. Method and function signatures (lists of
// script type names; a function's result last) say which shapes of script
// methods may be wrapped for native callers: registrations are appended and a
// repeated signature adds nothing. Delegate convertors turn such a wrapped
// script delegate into a native delegate type (a std::function registered by
// name in the NativeTypeRegistry): one per native type, the last registration
// wins, and a name that is not a registered delegate type is refused with
// std::invalid_argument. Conversion needs the native type's signature to be
// registered (a parameterless method needs none) and the wrapped script
// delegate to take and return exactly the types the signature names (compared
// as types of the delegate's domain; see detail/signature_types.h).
// Registrations on the main thread; conversions from any thread once
// registration is over.
#pragma once

#include <mono/metadata/class.h>

#include <any>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "script/runtime/native_type_registry.h"
#include "script/runtime/script_delegate.h"

namespace rovane::script {

// The type name that stands for "any script instance" in signatures.
inline constexpr std::string_view INSTANCE_TYPE = "Rovane.Script.Instance";

class DelegateManager {
  public:
    explicit DelegateManager(const NativeTypeRegistry& types) : _types(types) {}
    DelegateManager(const DelegateManager&) = delete;
    DelegateManager& operator=(const DelegateManager&) = delete;

    // True when the signature was new.
    bool RegisterMethodDelegate(std::vector<std::string> parameterTypes);
    bool RegisterFunctionDelegate(std::vector<std::string> parameterAndResultTypes);
    bool HasMethodDelegate(const std::vector<std::string>& parameterTypes) const;
    bool HasFunctionDelegate(const std::vector<std::string>& parameterAndResultTypes) const;
    std::vector<std::vector<std::string>> MethodDelegates() const;
    std::vector<std::vector<std::string>> FunctionDelegates() const;

    template <typename F>
    void RegisterDelegateConvertor(std::string_view nativeType,
                                   std::function<F(const ScriptDelegate&)> convertor) {
        CheckConvertorType(nativeType, std::type_index(typeid(F)));
        std::lock_guard lock(_mutex);
        _convertors.insert_or_assign(std::string(nativeType), std::any(std::move(convertor)));
    }
    bool HasDelegateConvertor(std::string_view nativeType) const;

    // The native delegate of type F for `wrapped`; std::invalid_argument when
    // the type has no convertor, F is not its function type, its signature is
    // not registered or the wrapped delegate takes or returns other types.
    template <typename F>
    F ConvertToDelegate(std::string_view nativeType, const ScriptDelegate& wrapped) const {
        std::function<F(const ScriptDelegate&)> convertor;
        {
            std::any stored = CheckedConvertor(nativeType, std::type_index(typeid(F)), wrapped);
            convertor = std::any_cast<std::function<F(const ScriptDelegate&)>>(stored);
        }
        return convertor(wrapped);
    }

  private:
    void CheckConvertorType(std::string_view nativeType, std::type_index function) const;
    std::any CheckedConvertor(std::string_view nativeType, std::type_index function,
                              const ScriptDelegate& wrapped) const;
    bool HasSignatureOf(const NativeTypeInfo& info, const ScriptDelegate& wrapped) const;
    const NativeTypeRegistry& _types;
    mutable std::mutex _mutex;
    std::vector<std::vector<std::string>> _methodSignatures;
    std::vector<std::vector<std::string>> _functionSignatures;
    std::map<std::string, std::any, std::less<>> _convertors;
    mutable std::map<std::pair<MonoClass*, std::string>, bool> _verdicts;  // under _mutex
};

}  // namespace rovane::script
