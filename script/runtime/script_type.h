// A class of a script domain seen through reflection: its names, its base
// classes, its fields and properties of any visibility (static and instance,
// own and inherited) and their values. A copyable value naming a Mono class in
// one domain; valid while that domain lives. Any attached thread.
#pragma once

#include <mono/metadata/class.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/runtime/script_value.h"

namespace rovane::script {

enum class Visibility { Private, Protected, Internal, ProtectedInternal, Public };

struct MemberInfo {
    std::string name;
    std::string typeName;       // full name of the member's type, e.g. "System.Int32"
    std::string declaringType;  // full name of the class that declares it
    Visibility visibility = Visibility::Private;
    bool isStatic = false;
};

class ScriptType {
  public:
    ScriptType(MonoClass* klass, MonoDomain* domain) : _class(klass), _domain(domain) {}

    MonoClass* Native() const { return _class; }
    MonoDomain* Domain() const { return _domain; }
    std::string FullName() const;
    std::string Name() const;
    std::string Namespace() const;
    bool IsValueType() const;
    // The type as scripts see typeof(T) (a System.Type of this domain).
    ScriptObject ReflectionObject() const;
    std::optional<ScriptType> BaseType() const;
    // True when this type derives from `base` (directly or not) or implements
    // it; false for the type itself.
    bool IsSubclassOf(const ScriptType& base) const;

    // Own and inherited members, the most derived class first.
    std::vector<MemberInfo> Fields() const;
    std::vector<MemberInfo> Properties() const;

    // Member values. `instance` is ignored for static members and must be an
    // object of this type otherwise. std::invalid_argument when there is no
    // such member, the instance is missing or the value does not fit;
    // ScriptException when a property accessor throws.
    Value GetField(const ScriptObject& instance, std::string_view name) const;
    void SetField(const ScriptObject& instance, std::string_view name, const Value& value) const;
    Value GetProperty(const ScriptObject& instance, std::string_view name) const;
    void SetProperty(const ScriptObject& instance, std::string_view name, const Value& value) const;

    friend bool operator==(const ScriptType& a, const ScriptType& b) { return a._class == b._class; }

  private:
    MonoClassField* FindField(std::string_view name) const;
    MonoProperty* FindProperty(std::string_view name) const;
    MonoClass* _class;
    MonoDomain* _domain;
};

}  // namespace rovane::script
