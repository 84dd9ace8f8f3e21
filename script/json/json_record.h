// Describes a native record's stored fields once, so that JsonMapper writes it
// as a JSON object (fields in the order given) and reads it back:
//   JsonRecord<Point>("Point").Field("x", &Point::x).Field("y", &Point::y).Register(mapper);
// Field types are anything the mapper maps (built-ins, other records, registered
// types). Reading ignores unknown properties and leaves absent fields at the
// record's default. Build on one thread; the registered description is immutable.
#pragma once

#include <any>
#include <string>
#include <utility>

#include "script/json/json_mapper.h"

namespace rovane::script {

template <typename T>
class JsonRecord {
  public:
    static_assert(std::is_default_constructible_v<T> && std::is_copy_constructible_v<T>,
                  "JSON records are default-constructible and copyable");

    explicit JsonRecord(std::string typeKey) {
        _description.typeKey = std::move(typeKey);
        _description.type = typeid(T);
        _description.create = [] { return std::any(T{}); };
        _description.view = [](const std::any& value) -> const void* { return std::any_cast<T>(&value); };
        _description.access = [](std::any& value) -> void* { return std::any_cast<T>(&value); };
    }

    template <typename F>
    JsonRecord& Field(std::string name, F T::*member) {
        _description.fields.push_back(
            JsonRecordField{std::move(name),
                            [member](const void* record, JsonWriter& writer, JsonMapper& mapper) {
                                mapper.Export<F>(static_cast<const T*>(record)->*member, writer);
                            },
                            [member](void* record, const Json& json, JsonMapper& mapper) {
                                static_cast<T*>(record)->*member = mapper.Import<F>(json);
                            }});
        return *this;
    }

    const JsonRecordDescription& Description() const { return _description; }
    void Register(JsonMapper& mapper) const { mapper.RegisterRecord(_description); }

  private:
    JsonRecordDescription _description;
};

}  // namespace rovane::script
