// The mapper's extension point for types it cannot describe itself, such as
// the classes of a loaded script assembly: asked for every type key that has no
// registered exporter, importer or record. The provider owns how it reaches the
// values (an `std::any` holding whatever handle it hands out). The mapper keeps
// it through a shared_ptr and may call it from any thread that maps JSON.
#pragma once

#include <any>
#include <optional>
#include <string_view>

#include "script/json/json_writer.h"

namespace rovane::script {

class JsonMapper;

class IJsonTypeProvider {
  public:
    virtual ~IJsonTypeProvider() = default;
    // Writes `value` (of the type `typeKey` names) as one JSON value; false when
    // the provider does not know the type (the mapper then reports it unknown).
    virtual bool Export(std::string_view typeKey, const std::any& value, JsonWriter& writer,
                        JsonMapper& mapper) = 0;
    // Reads a value of the type `typeKey` names; absent when the type is unknown to it.
    virtual std::optional<std::any> Import(std::string_view typeKey, const Json& json,
                                           JsonMapper& mapper) = 0;
};

}  // namespace rovane::script
