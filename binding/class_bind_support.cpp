/*
 * Looks up the methods of one script support class and turns the binder's requests into calls of
 * them. The lookups happen in the constructor, and Of keeps the finished object per domain, so
 * later requests go straight to the call. Results come back as an object or as a value variant,
 * which is unpacked here.
 */
#include "binding/class_bind_support.h"

#include <mono/metadata/class.h>
#include <mono/metadata/reflection.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <variant>

namespace {

constexpr const char* SUPPORT_TYPE = "Rovane.Engine.Internal.ClassBindSupport";

// Matches by name and parameter count, and throws when either lookup fails, so a constructed
// ClassBindSupport has all its methods.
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
      _fieldText(Require(domain, "FieldText", 2)) {}

const ClassBindSupport& ClassBindSupport::Of(script::Domain& domain) {
    static std::mutex mutex;
    static std::unordered_map<const script::Domain*, std::unique_ptr<ClassBindSupport>> supports;
    std::lock_guard lock(mutex);
    // A new domain first gets an empty pointer here. If the constructor throws, that entry stays
    // empty and the next call tries again.
    auto& support = supports[&domain];
    if (!support) support = std::make_unique<ClassBindSupport>(domain);
    return *support;
}

script::ScriptObject ClassBindSupport::ParseNumber(FieldType kind, const std::string& text) const {
    // The kind crosses over as its stored number: Short as 0, Decimal as 7.
    return _parseNumber.InvokeForObject({}, {static_cast<int32_t>(kind), text});
}

std::optional<script::ScriptType> ClassBindSupport::MemberType(const script::ScriptObject& instance,
                                                               const std::string& name) const {
    script::ScriptObject type = _memberType.InvokeForObject({}, {instance, name});
    if (!type) return std::nullopt;
    // The cast relies on the script method returning a reflection type object.
    MonoType* native = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(type.Get()));
    return script::ScriptType(mono_class_from_mono_type(native), _domain.Native());
}

bool ClassBindSupport::SetField(const script::ScriptObject& instance, const std::string& name,
                                const script::Value& value) const {
    // The script's answer is held as a 32-bit integer; std::get throws when the variant holds
    // another type.
    return std::get<int32_t>(_setField.Invoke({}, {instance, name, value})) != 0;
}

bool ClassBindSupport::SetProperty(const script::ScriptObject& instance, const std::string& name,
                                   const script::Value& value) const {
    return std::get<int32_t>(_setProperty.Invoke({}, {instance, name, value})) != 0;
}

std::string ClassBindSupport::FieldText(const script::ScriptObject& instance, const std::string& name) const {
    script::Value text = _fieldText.Invoke({}, {instance, name});
    if (auto* plain = std::get_if<std::string>(&text)) return *plain;
    return "";
}
