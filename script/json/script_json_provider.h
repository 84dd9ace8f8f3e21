// The JSON mapper's type provider for script values: script classes and
// structs (their public instance fields, then their public properties that can
// be read, or written when reading; base classes first), arrays and lists,
// dictionaries with text keys, enumerations (their numbers), chars (one-
// character strings), decimals (numbers) and the object type (what the JSON
// holds). Every member value goes back through the mapper by its type key,
// so registered exporters and importers (the protected value types, the
// plain float) take part at any depth. JSON properties without a member are
// ignored; members the JSON lacks keep what the constructor gave them; null
// reads as null into references and as the zero value into structs.
//
// Type keys: the mapper's plain keys for the primitive types ("bool",
// "int32", "float", "string", ...), otherwise the script type's name as Mono
// writes it ("HotUpdateScripts.Level", "System.Collections.Generic.List`1
// <HotUpdateScripts.Enemy>"). Values are ScriptObject (boxed for value types).
// A value that does not fit its member fails with JsonException naming the
// path and the member. Any attached thread; the per-class member tables are
// made once and kept under a lock.
#pragma once

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "script/json/json_mapper.h"
#include "script/json/json_type_provider.h"
#include "script/runtime/script_object.h"

namespace rovane::script {

namespace detail {
class JsonWalker;
}

class ScriptJsonProvider : public IJsonTypeProvider {
  public:
    ScriptJsonProvider();
    ~ScriptJsonProvider() override;

    // The process-wide provider, made the type provider of `mapper`.
    static void Install(JsonMapper& mapper);
    static std::shared_ptr<ScriptJsonProvider> Shared();

    // The mapper's key for values of `klass`; remembers the class so that an
    // import by that key finds it in the class's domain.
    std::string KeyOf(MonoClass* klass);
    // The key and the mapper's value of a script value (plain types unboxed).
    std::pair<std::string, std::any> Keyed(MonoObject* value);
    // A managed object for what the mapper made (primitives boxed).
    static MonoObject* ToManaged(MonoDomain* domain, const std::any& value);

    bool Export(std::string_view typeKey, const std::any& value, JsonWriter& writer,
                JsonMapper& mapper) override;
    std::optional<std::any> Import(std::string_view typeKey, const Json& json, JsonMapper& mapper) override;

    // Reads `json` as a value of `klass` in the current domain (null for a
    // JSON null into a reference type).
    MonoObject* Read(MonoClass* klass, const Json& json, JsonMapper& mapper);

  private:
    friend class detail::JsonWalker;
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace rovane::script
