/*
 * Calls helper methods of a managed support class that parse numbers, find member types, and set
 * or read members of script objects. The constructor looks up each method by name and parameter
 * count, so a script API without one of them fails when the object is made and not in the middle
 * of a binding. Of() keeps one instance for each domain. The calls for a single member go through
 * ScriptMethod, while SetMembers passes a whole batch in arrays with one runtime invoke.
 */
#include "binding/class_bind_support.h"

#include <mono/metadata/class.h>
#include <mono/metadata/reflection.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <variant>

#include "script/detail/gc_handle.h"
#include "script/detail/mono_support.h"

namespace {

constexpr const char* SUPPORT_TYPE = "Rovane.Engine.Internal.ClassBindSupport";

// Looks up by name and number of parameters only, so each count in the constructor must equal the
// length of the argument list used below, for example 3 for SetField's instance, name and value.
script::ScriptMethod Require(script::Domain& domain, const char* name, int parameters) {
    auto type = domain.ApiAssembly().FindType(SUPPORT_TYPE);
    if (!type) throw std::runtime_error(std::string("the script API lacks ") + SUPPORT_TYPE);
    auto method = script::ScriptMethod::Find(*type, name, parameters);
    if (!method) throw std::runtime_error(std::string("the script API lacks ") + SUPPORT_TYPE + "." + name);
    return *method;
}

}  // namespace

ClassBindSupport::ClassBindSupport(script::Domain& domain)
    : _domain(domain),
      _parseNumber(Require(domain, "ParseNumber", 2)),
      _memberType(Require(domain, "MemberType", 2)),
      _setField(Require(domain, "SetField", 3)),
      _setProperty(Require(domain, "SetProperty", 3)),
      _fieldText(Require(domain, "FieldText", 2)),
      _setMembers(Require(domain, "SetMembers", 5)) {}

// The lock covers both lookup and creation, so two threads cannot build the same entry. If the
// constructor throws, the slot stays null and the next call tries again.
const ClassBindSupport& ClassBindSupport::Of(script::Domain& domain) {
    static std::mutex mutex;
    static std::unordered_map<const script::Domain*, std::unique_ptr<ClassBindSupport>> supports;
    std::lock_guard lock(mutex);
    auto& support = supports[&domain];
    if (!support) support = std::make_unique<ClassBindSupport>(domain);
    return *support;
}

// The kind crosses as a plain int32, so the numbering of FieldType must agree with the managed
// side.
script::ScriptObject ClassBindSupport::ParseNumber(FieldType kind, const std::string& text) const {
    return _parseNumber.InvokeForObject({}, {static_cast<int32_t>(kind), text});
}

std::optional<script::ScriptType> ClassBindSupport::MemberType(const script::ScriptObject& instance,
                                                               const std::string& name) const {
    script::ScriptObject type = _memberType.InvokeForObject({}, {instance, name});
    if (!type) return std::nullopt;
    // The helper returned a managed reflection object; Mono unwraps it to its MonoType, from which
    // the class follows.
    MonoType* native = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(type.Get()));
    return script::ScriptType(mono_class_from_mono_type(native), _domain.Native());
}

bool ClassBindSupport::SetField(const script::ScriptObject& instance, const std::string& name,
                                const script::Value& value) const {
    // The answer arrives as an int32 in which non-zero means success; another kind of value would
    // make std::get throw.
    return std::get<int32_t>(_setField.Invoke({}, {instance, name, value})) != 0;
}

bool ClassBindSupport::SetProperty(const script::ScriptObject& instance, const std::string& name,
                                   const script::Value& value) const {
    return std::get<int32_t>(_setProperty.Invoke({}, {instance, name, value})) != 0;
}

// A null or any other result that is not a string becomes empty text, so callers cannot tell it
// from a member whose text is empty.
std::string ClassBindSupport::FieldText(const script::ScriptObject& instance, const std::string& name) const {
    script::Value text = _fieldText.Invoke({}, {instance, name});
    if (auto* plain = std::get_if<std::string>(&text)) return *plain;
    return "";
}

// The result can be shorter than `members`: the helper returns how many entries it filled, and
// results[i] belongs to members[i]. With 5 members and a return of 3, the caller gets 3 results.
std::vector<ClassBindSupport::MemberResult> ClassBindSupport::SetMembers(const script::ScriptObject& instance,
                                                                         const std::vector<MemberText>& members) const {
    std::vector<MemberResult> results;
    if (members.empty()) return results;
    MonoDomain* domain = _domain.Native();
    script::detail::DomainScope scope(domain);
    const auto count = static_cast<uintptr_t>(members.size());
    // Pinned for the call: the arrays are written and read in place, and
    // native code called from scripts may run while a collection moves objects.
    auto pinnedArray = [domain](MonoClass* element, uintptr_t length) {
        return std::make_unique<script::detail::GcHandle>(
            reinterpret_cast<MonoObject*>(mono_array_new(domain, element, length)), true);
    };
    const auto kindsPin = pinnedArray(mono_get_int32_class(), count);
    // Two slots for each member, the name at 2 * i and the text at 2 * i + 1; member 3 uses slots
    // 6 and 7.
    const auto textsPin = pinnedArray(mono_get_string_class(), 2 * count);
    const auto outcomesPin = pinnedArray(mono_get_int32_class(), count);
    const auto failuresPin = pinnedArray(mono_get_exception_class(), count);
    auto* kinds = reinterpret_cast<MonoArray*>(kindsPin->Target());
    auto* texts = reinterpret_cast<MonoArray*>(textsPin->Target());
    auto* outcomes = reinterpret_cast<MonoArray*>(outcomesPin->Target());
    auto* failures = reinterpret_cast<MonoArray*>(failuresPin->Target());
    for (uintptr_t i = 0; i < count; ++i) {
        mono_array_set(kinds, int32_t, i, static_cast<int32_t>(members[i].kind));
        // References go in through setref, which tells the collector about the store; the plain
        // integers above need no such barrier.
        mono_array_setref(texts, 2 * i, script::detail::NewString(domain, *members[i].name));
        mono_array_setref(texts, 2 * i + 1, script::detail::NewString(domain, *members[i].text));
    }
    // Reference arguments are passed as the object pointers themselves, in the order of the
    // managed parameters.
    void* arguments[] = {instance.Get(), kinds, texts, outcomes, failures};
    MonoObject* failure = nullptr;
    MonoObject* done = mono_runtime_invoke(_setMembers.Native(), nullptr, arguments, &failure);
    // Must come before the unboxing: when the method threw, `done` holds no result to read.
    script::detail::ThrowIfManaged(failure);
    const int32_t filled = *static_cast<int32_t*>(mono_object_unbox(done));
    results.resize(static_cast<size_t>(filled));
    for (int32_t i = 0; i < filled; ++i) {
        results[i].outcome = static_cast<Outcome>(mono_array_get(outcomes, int32_t, i));
        // A null entry means that the member raised no exception, and `failure` keeps its default.
        if (MonoObject* thrown = mono_array_get(failures, MonoObject*, i))
            results[i].failure = script::ScriptException::FromManaged(thrown);
    }
    return results;
}
