// A method of a script type found once and called many times (adaptors and
// native callbacks keep these instead of looking a method up per call).
// Copyable value, valid while its domain lives. Any attached thread; the call
// switches to the method's domain for its duration.
#pragma once

#include <mono/metadata/object.h>

#include <optional>
#include <string>
#include <string_view>

#include "script/runtime/script_type.h"
#include "script/runtime/script_value.h"

namespace rovane::script {

class ScriptMethod {
  public:
    // The method `name` declared by `type` or a base class, with
    // `parameterCount` parameters (-1: any count); none when there is none.
    static std::optional<ScriptMethod> Find(const ScriptType& type, std::string_view name,
                                            int parameterCount = -1);
    // The method `name` of `type` or a base class whose `textCount`
    // parameters are all texts, among any overloads of that name.
    static std::optional<ScriptMethod> FindTakingTexts(const ScriptType& type, std::string_view name,
                                                       int textCount);

    std::string Name() const;
    bool IsStatic() const;
    int ParameterCount() const;
    MonoMethod* Native() const { return _method; }
    MonoDomain* Domain() const { return _domain; }

    // Calls the method (virtual dispatch on `instance` for instance methods;
    // `instance` is ignored for static ones). Managed exceptions come back as
    // ScriptException; arguments that do not fit as std::invalid_argument.
    Value Invoke(const ScriptObject& instance, const ValueList& arguments = {}) const;
    // The same, with the result as the managed object itself (a boxed value
    // stays boxed, keeping its exact type); empty for null or no result.
    ScriptObject InvokeForObject(const ScriptObject& instance, const ValueList& arguments = {}) const;

  private:
    ScriptMethod(MonoMethod* method, MonoDomain* domain) : _method(method), _domain(domain) {}
    MonoMethod* _method;
    MonoDomain* _domain;
};

}  // namespace rovane::script
