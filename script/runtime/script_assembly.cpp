/*
 * Reads one loaded assembly through Mono's metadata and pairs each class found with the stored
 * domain, so the resulting ScriptType values belong to it. A top-level name goes to Mono's own
 * lookup, while a nested one is searched for among the declared types.
 */
#include "script/runtime/script_assembly.h"

#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/tokentype.h>

#include "script/runtime/detail/mono_support.h"

namespace rovane::script {

std::string ScriptAssembly::Name() const {
    return mono_assembly_name_get_name(mono_assembly_get_name(_assembly));
}

MonoImage* ScriptAssembly::Image() const {
    return mono_assembly_get_image(_assembly);
}

std::vector<ScriptType> ScriptAssembly::DeclaredTypes() const {
    std::vector<ScriptType> types;
    MonoImage* image = Image();
    const MonoTableInfo* table = mono_image_get_table_info(image, MONO_TABLE_TYPEDEF);
    int rows = mono_table_info_get_rows(table);
    // Row 1 is the pseudo type <Module> that holds global members.
    for (int row = 2; row <= rows; ++row) {
        // The token joins the table's id and the row, so row 2 becomes 0x02000002. A row whose
        // class does not load is left out.
        if (MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row))) {
            types.emplace_back(klass, _domain);
        }
    }
    return types;
}

std::optional<ScriptType> ScriptAssembly::FindType(std::string_view fullName) const {
    std::string name(fullName);
    std::string outer = name;
    std::string nested;
    // "Game.Outer/Inner" is cut into "Game.Outer" and "Inner"; the outer part then splits into
    // namespace "Game" and name "Outer".
    if (auto slash = name.find('/'); slash != std::string::npos) {
        outer = name.substr(0, slash);
        nested = name.substr(slash + 1);
    }
    std::string space;
    std::string simple = outer;
    if (auto dot = outer.rfind('.'); dot != std::string::npos) {
        space = outer.substr(0, dot);
        simple = outer.substr(dot + 1);
    }
    MonoClass* klass = mono_class_from_name(Image(), space.c_str(), simple.c_str());
    if (klass == nullptr) return std::nullopt;
    if (nested.empty()) return ScriptType(klass, _domain);
    // Reached once the outer class is known to exist, as this builds the whole type list.
    for (const ScriptType& type : DeclaredTypes()) {
        if (type.FullName() == name) return type;
    }
    return std::nullopt;
}

}  // namespace rovane::script
