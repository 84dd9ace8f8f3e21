/*
 * Checks whether the types of a delegate's Invoke method are those named in a signature.
 * NameReader parses a name into a TypeName tree, and Matches walks that tree along with the real
 * Mono type, peeling off array levels, resolving names to classes and comparing class pointers.
 * Generic types are taken apart by calling managed reflection, which is why TypeIsNamed enters the
 * domain before it compares. A type that does not fit gives false, while a name that cannot be
 * parsed throws.
 */
#include "script/runtime/detail/signature_types.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/reflection.h>

#include <stdexcept>

#include "base/format.h"
#include "script/runtime/delegate_manager.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/domain.h"
#include "script/runtime/script_assembly.h"

namespace rovane::script::detail {
namespace {

// A signature name read into its parts: "A`2<B,C[]>[]" is A`2 with the
// arguments B and C[] (one array level), itself one array level deep.
struct TypeName {
    // Without arguments and brackets. For a type with arguments the reader makes sure that it ends
    // in the arity.
    std::string name;
    std::vector<TypeName> arguments;
    // Array levels around the whole type; those of an argument are kept in the argument's own
    // TypeName.
    int arrays = 0;
};

// Recursive descent over one name, with _at moving only forwards. It holds a view, so the text
// must outlive the reader.
class NameReader {
  public:
    explicit NameReader(std::string_view text) : _text(text) {}

    TypeName ReadAll() {
        TypeName type = Read();
        SkipSpaces();
        // Anything left over is an error: "A B" stops before B and "A]" before the bracket.
        if (_at != _text.size()) Fail();
        return type;
    }

  private:
    TypeName Read() {
        SkipSpaces();
        size_t start = _at;
        while (_at < _text.size() && std::string_view("<>,[] ").find(_text[_at]) == std::string_view::npos)
            ++_at;
        TypeName type;
        type.name = std::string(_text.substr(start, _at - start));
        // Also catches a missing argument: in "A<>" and "A<B,>" the inner read starts at the
        // closing bracket and finds no name.
        if (type.name.empty()) Fail();
        SkipSpaces();
        if (Accept('<')) {
            do {
                type.arguments.push_back(Read());
                SkipSpaces();
            } while (Accept(','));
            if (!Accept('>')) Fail();
            // The arity may be left out but not be wrong: "A<B,C>" is read as A`2, "A`2<B,C>"
            // stays as it is, and "A`1<B,C>" fails. Metadata names generic classes with this
            // suffix, so the lookup needs it.
            auto tick = type.name.find('`');
            std::string arity = std::to_string(type.arguments.size());
            if (tick == std::string::npos) {
                type.name += "`" + arity;
            } else if (type.name.substr(tick + 1) != arity) {
                Fail();
            }
        }
        SkipSpaces();
        // Each "[]" adds one level, so "C[][]" has two. A rank such as "[,]" fails at the comma.
        while (Accept('[')) {
            if (!Accept(']')) Fail();
            ++type.arrays;
            SkipSpaces();
        }
        return type;
    }

    // Moves on only when the character matches, so callers can use it to test for optional parts.
    bool Accept(char expected) {
        if (_at < _text.size() && _text[_at] == expected) {
            ++_at;
            return true;
        }
        return false;
    }
    void SkipSpaces() {
        while (_at < _text.size() && _text[_at] == ' ') ++_at;
    }
    [[noreturn]] void Fail() const {
        throw std::invalid_argument(
            base::Format("\"{0}\" is not a type name of a delegate signature", _text));
    }

    std::string_view _text;
    size_t _at = 0;
};

// The class a full name stands for: the framework's first, then the domain's.
MonoClass* ResolveClass(const Domain& domain, const std::string& fullName) {
    MonoAssembly* corlib = mono_image_get_assembly(mono_get_corlib());
    if (auto type = ScriptAssembly(corlib, domain.Native()).FindType(fullName)) return type->Native();
    for (const char* framework : {"System", "System.Core"}) {
        MonoAssemblyName* name = mono_assembly_name_new(framework);
        // Finds only assemblies that are loaded already; one that is not is passed over. The name
        // object belongs to this code and is freed in either case.
        MonoAssembly* assembly = name ? mono_assembly_loaded(name) : nullptr;
        if (name) mono_assembly_name_free(name);
        if (assembly == nullptr) continue;
        if (auto type = ScriptAssembly(assembly, domain.Native()).FindType(fullName)) return type->Native();
    }
    if (auto type = domain.FindType(fullName)) return type->Native();
    // No class equals null, so an unknown name ends as a mismatch in Matches and not as an error.
    return nullptr;
}

MonoType* TypeOf(MonoObject* reflectionType) {
    return reflectionType
               ? mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(reflectionType))
               : nullptr;
}

// Calls a parameterless method of System.Type on a reflection object. The virtual lookup picks the
// runtime type's override, and a managed exception becomes a null result.
MonoObject* CallTypeMethod(MonoObject* type, const char* name) {
    MonoClass* typeClass = mono_class_from_name(mono_get_corlib(), "System", "Type");
    MonoMethod* method = mono_class_get_method_from_name(typeClass, name, 0);
    if (MonoMethod* actual = mono_object_get_virtual_method(type, method)) method = actual;
    MonoObject* failure = nullptr;
    MonoObject* result = mono_runtime_invoke(method, type, nullptr, &failure);
    return failure ? nullptr : result;
}

// A constructed generic type's definition and arguments (through reflection:
// the embedding interface has no direct way).
bool Decompose(MonoDomain* domain, MonoType* actual, MonoType*& definition,
               std::vector<MonoType*>& arguments) {
    auto* object = reinterpret_cast<MonoObject*>(mono_type_get_object(domain, actual));
    if (object == nullptr) return false;
    // For a List of System.Int32 this gives the open List`1 and one argument, System.Int32.
    definition = TypeOf(CallTypeMethod(object, "GetGenericTypeDefinition"));
    auto* list = reinterpret_cast<MonoArray*>(CallTypeMethod(object, "GetGenericArguments"));
    if (definition == nullptr || list == nullptr) return false;
    for (uintptr_t i = 0; i < mono_array_length(list); ++i)
        arguments.push_back(TypeOf(mono_array_get(list, MonoObject*, i)));
    return true;
}

// The count of levels still to peel travels as its own parameter because the expected name is not
// changed. "System.Int32[][]" starts with 2, unwraps one element type per call, and compares the
// class at 0.
bool Matches(const Domain& domain, MonoType* actual, const TypeName& expected, int arrays) {
    // A null type comes from a failed reflection step and counts as a mismatch.
    if (actual == nullptr || mono_type_is_byref(actual)) return false;
    if (arrays > 0) {
        // Accepts only one-dimensional, zero-based arrays; arrays of higher rank have another type
        // code.
        if (mono_type_get_type(actual) != MONO_TYPE_SZARRAY) return false;
        MonoClass* element = mono_class_get_element_class(mono_class_from_mono_type(actual));
        return Matches(domain, mono_class_get_type(element), expected, arrays - 1);
    }
    MonoClass* klass = mono_class_from_mono_type(actual);
    // Handled before any lookup, since this name stands for a group of classes. Primitives,
    // strings, System.Object and arrays have type codes of their own and are ruled out before the
    // domain is asked.
    if (expected.arguments.empty() && expected.name == INSTANCE_TYPE) {
        int code = mono_type_get_type(actual);
        bool plain = code == MONO_TYPE_CLASS || code == MONO_TYPE_VALUETYPE || code == MONO_TYPE_GENERICINST;
        return plain && domain.IsScriptType(ScriptType(klass, domain.Native()));
    }
    if (expected.arguments.empty()) {
        // A constructed type needs its arguments spelled out: "System.Collections.Generic.List`1"
        // alone does not match a List of System.Int32.
        return mono_type_get_type(actual) != MONO_TYPE_GENERICINST &&
               ResolveClass(domain, expected.name) == klass;
    }
    if (mono_type_get_type(actual) != MONO_TYPE_GENERICINST) return false;
    MonoType* definition = nullptr;
    std::vector<MonoType*> arguments;
    if (!Decompose(domain.Native(), actual, definition, arguments)) return false;
    if (mono_class_from_mono_type(definition) != ResolveClass(domain, expected.name)) return false;
    if (arguments.size() != expected.arguments.size()) return false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // Arguments are compared by position and must be the same types, each with its own array
        // levels.
        if (!Matches(domain, arguments[i], expected.arguments[i], expected.arguments[i].arrays)) return false;
    }
    return true;
}

}  // namespace

bool TypeIsNamed(const Domain& domain, MonoType* actual, std::string_view name) {
    // Parsed in full before anything is compared, so a malformed name throws even when the type
    // could not have matched.
    TypeName expected = NameReader(name).ReadAll();
    DomainScope scope(domain.Native());
    return Matches(domain, actual, expected, expected.arrays);
}

bool DelegateHasSignature(const Domain& domain, MonoObject* wrapped,
                          const std::vector<std::string>& parameters,
                          const std::optional<std::string>& result) {
    if (wrapped == nullptr) return false;
    MonoMethod* invoke = mono_get_delegate_invoke(mono_object_get_class(wrapped));
    if (invoke == nullptr) return false;
    MonoMethodSignature* signature = mono_method_signature(invoke);
    // The equal count also lets the loop below take one signature type for each name.
    if (mono_signature_get_param_count(signature) != parameters.size()) return false;
    // Must start as null; each call moves it on to the next parameter.
    void* iterator = nullptr;
    for (const std::string& parameter : parameters) {
        // Names are parsed one by one, so a mismatch returns before a malformed name further on
        // can throw.
        if (!TypeIsNamed(domain, mono_signature_get_params(signature, &iterator), parameter)) return false;
    }
    MonoType* returned = mono_signature_get_return_type(signature);
    if (!result) return mono_type_get_type(returned) == MONO_TYPE_VOID;
    return TypeIsNamed(domain, returned, *result);
}

}  // namespace rovane::script::detail
