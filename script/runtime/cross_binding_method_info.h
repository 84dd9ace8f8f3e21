// A process-wide descriptor of one overridable method of an adapted native
// class ("ExampleMethod", no parameters): for a script instance it tells
// whether the script type overrides the method in script code (then the
// override is called) or the native base method is to run. Resolutions are
// remembered per script class. Made once (a static of the adaptor); any
// thread, locked.
#pragma once

#include <mono/metadata/class.h>

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "script/runtime/adapted_method.h"

namespace rovane::script {

class CrossBindingMethodInfo {
  public:
    CrossBindingMethodInfo(std::string name, int parameterCount)
        : _name(std::move(name)), _parameterCount(parameterCount) {}
    CrossBindingMethodInfo(const CrossBindingMethodInfo&) = delete;
    CrossBindingMethodInfo& operator=(const CrossBindingMethodInfo&) = delete;

    const std::string& Name() const { return _name; }
    // The script override for `instance`'s type, or none: the base method is to run.
    std::optional<AdaptedMethod> Resolve(const ScriptObject& instance) const {
        if (!instance) return std::nullopt;
        ScriptType type = instance.Type();
        std::lock_guard lock(_mutex);
        auto found = _byClass.find(type.Native());
        if (found == _byClass.end()) {
            found = _byClass.emplace(type.Native(), AdaptedMethod::Find(type, _name, _parameterCount)).first;
        }
        return found->second;
    }
    bool ShouldInvokeBase(const ScriptObject& instance) const { return !Resolve(instance).has_value(); }

  private:
    std::string _name;
    int _parameterCount;
    mutable std::mutex _mutex;
    mutable std::unordered_map<MonoClass*, std::optional<AdaptedMethod>> _byClass;
};

}  // namespace rovane::script
