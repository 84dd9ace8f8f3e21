// An assembly loaded into a script domain: its name and the types it
// declares. Copyable value, valid while its domain lives. Any attached thread.
#pragma once

#include <mono/metadata/assembly.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/runtime/script_type.h"

namespace rovane::script {

class ScriptAssembly {
  public:
    ScriptAssembly(MonoAssembly* assembly, MonoDomain* domain) : _assembly(assembly), _domain(domain) {}

    std::string Name() const;
    MonoImage* Image() const;
    MonoAssembly* Native() const { return _assembly; }
    // Every type the assembly declares, nested ones included, in metadata order.
    std::vector<ScriptType> DeclaredTypes() const;
    // A type by full name ("Namespace.Name", nested "Outer/Inner").
    std::optional<ScriptType> FindType(std::string_view fullName) const;

  private:
    MonoAssembly* _assembly;
    MonoDomain* _domain;
};

}  // namespace rovane::script
