// An asset whose stored bytes are one JSON document: the common base of
// scenes, prefabs and data assets. The document is parsed when the asset is
// loaded, so a loaded JsonAsset always holds a parsed document until it is
// released. Main thread only.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/assets/asset.h"

namespace rovane::engine {

class JsonAsset : public Asset {
  public:
    JsonAsset(std::string name, std::string typeName, nlohmann::json document)
        : Asset(std::move(name), std::move(typeName)), _document(std::move(document)) {}

    // The whole document; null after the asset was released.
    const nlohmann::json& document() const { return _document; }

  protected:
    void ReleaseContents() override { _document = nullptr; }

  private:
    nlohmann::json _document;
};

}  // namespace rovane::engine
