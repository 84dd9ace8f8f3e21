// A plain data asset (as a scriptable object is): a class name and its stored
// fields. Stored as the JSON document {"class": "<name>", "fields": {...}};
// the stored type name in a bundle is the class name (e.g. "Manifest").
// Readers of a class (the asset loader's manifest) map `fields()` to their
// records. Main thread only.
#pragma once

#include "engine/assets/json_asset.h"

namespace rovane::engine {

class DataAsset : public JsonAsset {
  public:
    DataAsset(std::string name, std::string className, nlohmann::json document)
        : JsonAsset(std::move(name), std::move(className), std::move(document)) {}

    const std::string& className() const { return typeName(); }
    // The stored fields (an empty object when the document has none).
    const nlohmann::json& fields() const;

    // The stored form of a data asset of `className` with `fields`.
    static std::string Serialize(std::string_view className, const nlohmann::json& fields);
};

}  // namespace rovane::engine
