#include "script/runtime/adapted_method.h"

#include <mono/metadata/class.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>

#include "script/runtime/detail/value_marshal.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"

namespace rovane::script {
namespace {

ScriptObject Wrapped(MonoObject* object) {
    return ScriptObject::Wrap(object);
}

}  // namespace

bool IsScriptClass(const ScriptType& type) {
    Domain* domain = Runtime::IsStarted() ? Runtime::Get().FindDomain(type.Domain()) : nullptr;
    return domain != nullptr && domain->IsScriptType(type);
}

namespace {

// Keys of (domain, class, name, parameter count) compared with the name as a
// view, so that a key with a std::string and one with a std::string_view
// compare (tuples of the two do not with every standard library).
struct NameViewLess {
    using is_transparent = void;
    template <class Key>
    static std::tuple<MonoDomain*, MonoClass*, std::string_view, int> Viewed(const Key& key) {
        return {std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key)};
    }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return Viewed(a) < Viewed(b);
    }
};

}  // namespace

std::optional<AdaptedMethod> AdaptedMethod::Find(const ScriptType& type, std::string_view name,
                                                 int parameterCount) {
    // Every adaptor of a class asks the same questions: the answers are kept
    // per class and domain (a class of a shared image is in several domains;
    // classes never change, and domains live on).
    // Asked by name view, so that a known answer makes no string.
    using Key = std::tuple<MonoDomain*, MonoClass*, std::string, int>;
    static std::mutex mutex;
    static std::map<Key, std::optional<AdaptedMethod>, NameViewLess> found;
    const std::tuple<MonoDomain*, MonoClass*, std::string_view, int> asked{type.Domain(), type.Native(), name,
                                                                           parameterCount};
    {
        std::lock_guard lock(mutex);
        if (auto known = found.find(asked); known != found.end()) return known->second;
    }
    std::optional<AdaptedMethod> method = Search(type, name, parameterCount);
    std::lock_guard lock(mutex);
    return found
        .emplace(Key{type.Domain(), type.Native(), std::string(name), parameterCount}, std::move(method))
        .first->second;
}

std::optional<AdaptedMethod> AdaptedMethod::Search(const ScriptType& type, std::string_view name,
                                                   int parameterCount) {
    std::string key(name);
    const bool scriptOnly = IsScriptClass(type);
    for (MonoClass* klass = type.Native(); klass != nullptr; klass = mono_class_get_parent(klass)) {
        if (scriptOnly && !IsScriptClass(ScriptType(klass, type.Domain()))) break;
        if (MonoMethod* method = mono_class_get_method_from_name(klass, key.c_str(), parameterCount)) {
            ScriptType owner(klass, type.Domain());
            auto found = ScriptMethod::Find(owner, name, parameterCount);
            // Find walks from `owner` upwards, so it gives this very method.
            if (found && found->Native() == method) return AdaptedMethod(*found);
        }
    }
    return std::nullopt;
}

AdaptedMethod::AdaptedMethod(ScriptMethod method) : _method(method) {
    MonoClass* owner = mono_method_get_class(method.Native());
    if (_method.IsStatic() || mono_class_is_valuetype(owner)) return;
    // Methods of other shapes (a result, value-type parameters) take the general invoke.
    try {
        if (_method.ParameterCount() == 0) {
            _noArguments = std::make_shared<const ScriptThunk<void(MonoObject*)>>(_method);
        } else if (_method.ParameterCount() == 1) {
            _oneObject = std::make_shared<const ScriptThunk<void(MonoObject*, MonoObject*)>>(_method);
        }
    } catch (const std::invalid_argument&) {
        _noArguments.reset();
        _oneObject.reset();
    }
}

void AdaptedMethod::Call(MonoObject* target) const {
    if (target == nullptr) throw std::invalid_argument(_method.Name() + " needs an instance");
    if (_noArguments) {
        (*_noArguments)(target);
        return;
    }
    Invoke(Wrapped(target), {});
}

void AdaptedMethod::Call(MonoObject* target, MonoObject* argument) const {
    if (target == nullptr) throw std::invalid_argument(_method.Name() + " needs an instance");
    if (_oneObject) {
        (*_oneObject)(target, argument);
        return;
    }
    Invoke(Wrapped(target), {Wrapped(argument)});
}

Value AdaptedMethod::Invoke(const ScriptObject& target, const ValueList& arguments) const {
    return _method.Invoke(target, arguments);
}

std::string AdaptorText(const ScriptObject& instance) {
    MonoObject* object = instance.Get();
    if (object == nullptr) return {};
    static MonoMethod* rootToString = mono_class_get_method_from_name(mono_get_object_class(), "ToString", 0);
    MonoMethod* resolved = mono_object_get_virtual_method(object, rootToString);
    if (resolved == nullptr ||
        IsScriptClass(ScriptType(mono_method_get_class(resolved), instance.Domain()))) {
        return instance.ToString();
    }
    return instance.Type().FullName();
}

}  // namespace rovane::script
