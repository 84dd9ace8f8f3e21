/*
 * Finds the method a script class has for a name and parameter count, and calls it on instances.
 * Find answers from a shared table and passes a new question to Search, which walks from the class
 * up through its bases. Constructing the result prepares a thunk for simple shapes; Call uses that
 * thunk when there is one and otherwise goes through Invoke. AdaptorText separately picks the text
 * that stands for an instance.
 */
#include "script/runtime/adapted_method.h"

#include <mono/metadata/class.h>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "script/runtime/detail/value_marshal.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"

namespace rovane::script {
namespace {

ScriptObject Wrapped(MonoObject* object) {
    return ScriptObject::Wrap(object);
}

}  // namespace

// False while the runtime is not started or when it does not know the type's domain, so callers
// need no check of their own.
bool IsScriptClass(const ScriptType& type) {
    Domain* domain = Runtime::IsStarted() ? Runtime::Get().FindDomain(type.Domain()) : nullptr;
    return domain != nullptr && domain->IsScriptType(type);
}

namespace {

// Keys of (domain, class, name, parameter count), hashed and compared with
// the name as a view, so that a known answer makes no string.
struct AskedMethod {
    MonoDomain* domain;
    MonoClass* klass;
    // Borrowed from the caller, so this key serves only for the lookup; KnownMethod owns its text
    // and is what the table stores.
    std::string_view name;
    int parameterCount;

    bool operator==(const AskedMethod&) const = default;
};

struct KnownMethod {
    MonoDomain* domain;
    MonoClass* klass;
    std::string name;
    int parameterCount;

    AskedMethod Viewed() const { return {domain, klass, name, parameterCount}; }
};

// Both key kinds must hash alike for the table to find a stored KnownMethod by an AskedMethod, so
// the stored kind is hashed through its view.
struct MethodKeyHash {
    using is_transparent = void;
    size_t operator()(const AskedMethod& key) const {
        size_t hash = std::hash<std::string_view>()(key.name);
        for (size_t part : {reinterpret_cast<size_t>(key.domain), reinterpret_cast<size_t>(key.klass),
                            static_cast<size_t>(key.parameterCount)}) {
            // Each part is mixed with the hash so far, so the order of the parts matters and must
            // stay the same for both kinds.
            hash ^= part + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
        }
        return hash;
    }
    size_t operator()(const KnownMethod& key) const { return (*this)(key.Viewed()); }
};

struct MethodKeyEqual {
    using is_transparent = void;
    static AskedMethod Viewed(const AskedMethod& key) { return key; }
    static AskedMethod Viewed(const KnownMethod& key) { return key.Viewed(); }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return Viewed(a) == Viewed(b);
    }
};

}  // namespace

std::optional<AdaptedMethod> AdaptedMethod::Find(const ScriptType& type, std::string_view name,
                                                 int parameterCount) {
    // Every adaptor of a class asks the same questions: the answers are kept
    // per class and domain (a class of a shared image is in several domains;
    // classes never change, and domains live on).
    static std::mutex mutex;
    // An empty optional is kept as well, so a method the class lacks is searched for once and not
    // on each question.
    static std::unordered_map<KnownMethod, std::optional<AdaptedMethod>, MethodKeyHash, MethodKeyEqual> found;
    const AskedMethod asked{type.Domain(), type.Native(), name, parameterCount};
    {
        std::lock_guard lock(mutex);
        if (auto known = found.find(asked); known != found.end()) return known->second;
    }
    // The search runs without the lock. Two threads may both search for the same key; emplace then
    // keeps the first answer and gives it to both.
    std::optional<AdaptedMethod> method = Search(type, name, parameterCount);
    std::lock_guard lock(mutex);
    return found
        .emplace(KnownMethod{type.Domain(), type.Native(), std::string(name), parameterCount},
                 std::move(method))
        .first->second;
}

// For a script class the walk ends at the first base that is not one, so a method found only in
// such a base counts as absent. For other types it goes on to the root.
std::optional<AdaptedMethod> AdaptedMethod::Search(const ScriptType& type, std::string_view name,
                                                   int parameterCount) {
    // Mono expects a zero-terminated name, which a string_view does not promise.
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

// Static methods and methods of value types get no thunk, nor do those with two or more
// parameters. The thunks are shared, so the copies that Find returns use the same one.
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
        // A signature that does not fit the thunk leaves both pointers empty, which is how Call
        // knows to use Invoke.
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
    // The slower path also takes methods that return something; the result is dropped.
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

// Runs ToString only when a script class overrides it. If the nearest override belongs to a base
// that is not a script class, the type's full name is given instead; a null instance gives an
// empty text.
std::string AdaptorText(const ScriptObject& instance) {
    MonoObject* object = instance.Get();
    if (object == nullptr) return {};
    static MonoMethod* rootToString = mono_class_get_method_from_name(mono_get_object_class(), "ToString", 0);
    // Resolves the root's ToString to the most derived override for this object, so the class that
    // owns the result tells who wrote it.
    MonoMethod* resolved = mono_object_get_virtual_method(object, rootToString);
    if (resolved == nullptr ||
        IsScriptClass(ScriptType(mono_method_get_class(resolved), instance.Domain()))) {
        return instance.ToString();
    }
    return instance.Type().FullName();
}

}  // namespace rovane::script
