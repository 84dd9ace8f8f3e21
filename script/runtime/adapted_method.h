// A script method that an adaptor calls on its script instance, found the way
// adaptors find them: by name and parameter count on the instance's script
// type and its script base types. The script API's classes and the class
// library's are the native side of an adaptor and are not searched; for an
// instance of a type that is not a script type, its own classes are. Calls
// without arguments and with one object argument go through Mono's unmanaged
// thunk (made once); other shapes through the general invoke. Managed
// exceptions come back as C++ exceptions (ScriptException, or the exception
// adaptor's counterpart). Copyable value, valid while its domain lives; any
// attached thread (calls switch to the method's domain).
#pragma once

#include <mono/metadata/object.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "script/runtime/script_method.h"
#include "script/runtime/script_thunk.h"
#include "script/runtime/script_type.h"
#include "script/runtime/script_value.h"

namespace rovane::script {

class AdaptedMethod {
  public:
    // `parameterCount` -1 takes the first method of that name.
    static std::optional<AdaptedMethod> Find(const ScriptType& type, std::string_view name,
                                             int parameterCount);

    const ScriptMethod& Method() const { return _method; }

    // Calls the method on `target` without arguments (a result is dropped).
    void Call(const ScriptObject& target) const { Call(target.Get()); }
    // Calls it with one object argument (null allowed).
    void Call(const ScriptObject& target, MonoObject* argument) const { Call(target.Get(), argument); }
    // The same on an object the caller keeps in place (pinned, or on its stack).
    void Call(MonoObject* target) const;
    void Call(MonoObject* target, MonoObject* argument) const;
    // The general call: arguments converted, the result as a Value.
    Value Invoke(const ScriptObject& target, const ValueList& arguments = {}) const;

  private:
    explicit AdaptedMethod(ScriptMethod method);
    static std::optional<AdaptedMethod> Search(const ScriptType& type, std::string_view name,
                                               int parameterCount);
    ScriptMethod _method;
    std::shared_ptr<const ScriptThunk<void(MonoObject*)>> _noArguments;
    std::shared_ptr<const ScriptThunk<void(MonoObject*, MonoObject*)>> _oneObject;
};

// True when `type` belongs to an assembly loaded into its domain by LoadAssembly.
bool IsScriptClass(const ScriptType& type);

// The text form adaptors give for their instance: the instance's own text
// (which runs the override) when the script type overrides the root object's
// ToString in script code or no override can be resolved; the script type's
// full name when the override is native. "" for an empty instance.
std::string AdaptorText(const ScriptObject& instance);

}  // namespace rovane::script
