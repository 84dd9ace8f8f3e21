#include "script/runtime/delegate_manager.h"

#include <algorithm>

#include "base/format.h"
#include "script/runtime/detail/signature_types.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"
#include "script/runtime/thread_attachment.h"

namespace rovane::script {
namespace {

bool Append(std::vector<std::vector<std::string>>& list, std::vector<std::string> signature) {
    if (std::find(list.begin(), list.end(), signature) != list.end()) return false;
    list.push_back(std::move(signature));
    return true;
}

bool Contains(const std::vector<std::vector<std::string>>& list, const std::vector<std::string>& signature) {
    return std::find(list.begin(), list.end(), signature) != list.end();
}

std::string Joined(const std::vector<std::string>& types) {
    std::string text = "(";
    for (const std::string& type : types) text += (text.size() > 1 ? ", " : "") + type;
    return text + ")";
}

}  // namespace

bool DelegateManager::RegisterMethodDelegate(std::vector<std::string> parameterTypes) {
    std::lock_guard lock(_mutex);
    return Append(_methodSignatures, std::move(parameterTypes));
}

bool DelegateManager::RegisterFunctionDelegate(std::vector<std::string> parameterAndResultTypes) {
    if (parameterAndResultTypes.empty())
        throw std::invalid_argument("a function delegate signature needs its result type");
    std::lock_guard lock(_mutex);
    return Append(_functionSignatures, std::move(parameterAndResultTypes));
}

bool DelegateManager::HasMethodDelegate(const std::vector<std::string>& parameterTypes) const {
    std::lock_guard lock(_mutex);
    return Contains(_methodSignatures, parameterTypes);
}

bool DelegateManager::HasFunctionDelegate(const std::vector<std::string>& parameterAndResultTypes) const {
    std::lock_guard lock(_mutex);
    return Contains(_functionSignatures, parameterAndResultTypes);
}

std::vector<std::vector<std::string>> DelegateManager::MethodDelegates() const {
    std::lock_guard lock(_mutex);
    return _methodSignatures;
}

std::vector<std::vector<std::string>> DelegateManager::FunctionDelegates() const {
    std::lock_guard lock(_mutex);
    return _functionSignatures;
}

bool DelegateManager::HasDelegateConvertor(std::string_view nativeType) const {
    std::lock_guard lock(_mutex);
    return _convertors.find(nativeType) != _convertors.end();
}

void DelegateManager::CheckConvertorType(std::string_view nativeType, std::type_index function) const {
    auto info = _types.Find(nativeType);
    if (!info) throw std::invalid_argument(base::Format("{0} is not a registered native type", nativeType));
    if (!info->isDelegate)
        throw std::invalid_argument(base::Format("{0} is not a delegate type", nativeType));
    if (info->function != function) {
        throw std::invalid_argument(
            base::Format("the convertor for {0} makes another function type", nativeType));
    }
}

std::any DelegateManager::CheckedConvertor(std::string_view nativeType, std::type_index function,
                                           const ScriptDelegate& wrapped) const {
    // Conversions may be asked for on threads the runtime does not know.
    ThreadAttachment attachment(mono_get_root_domain());
    CheckConvertorType(nativeType, function);
    auto info = _types.Find(nativeType);
    std::lock_guard lock(_mutex);
    auto found = _convertors.find(nativeType);
    if (found == _convertors.end())
        throw std::invalid_argument(base::Format("no delegate convertor for {0}", nativeType));
    if (info->result) {
        std::vector<std::string> signature = info->parameters;
        signature.push_back(*info->result);
        if (!Contains(_functionSignatures, signature)) {
            throw std::invalid_argument(
                base::Format("no function delegate signature registered for {0}", nativeType));
        }
    } else if (!info->parameters.empty() && !Contains(_methodSignatures, info->parameters)) {
        // A parameterless action is wrapped without a registration.
        throw std::invalid_argument(
            base::Format("no method delegate signature registered for {0}", nativeType));
    }
    if (!HasSignatureOf(*info, wrapped)) {
        std::string actual = Joined(wrapped.ParameterTypes()) + " -> " + wrapped.ResultType();
        std::string expected = Joined(info->parameters) + " -> " + info->result.value_or("System.Void");
        throw std::invalid_argument(
            base::Format("the script delegate for {0} is {1}, not {2}", nativeType, actual, expected));
    }
    return found->second;
}

bool DelegateManager::HasSignatureOf(const NativeTypeInfo& info, const ScriptDelegate& wrapped) const {
    MonoObject* object = wrapped.Object().Get();
    if (object == nullptr) return false;
    // Verdicts are kept per delegate class and signature (a class names its
    // parameter and result types once and for all).
    std::pair<MonoClass*, std::string> key(mono_object_get_class(object),
                                           Joined(info.parameters) + "->" + info.result.value_or(""));
    if (auto kept = _verdicts.find(key); kept != _verdicts.end()) return kept->second;
    const Domain* domain = Runtime::Get().FindDomain(mono_object_get_domain(object));
    bool matches =
        domain != nullptr && detail::DelegateHasSignature(*domain, object, info.parameters, info.result);
    _verdicts.emplace(std::move(key), matches);
    return matches;
}

}  // namespace rovane::script
