/*
 * Turns stored bytes into asset objects and decides which stored type satisfies a requested one.
 * FromBytes picks the class by type name: text keeps its bytes, sprites are decoded, and the rest
 * must be a JSON object. Type names outside the built-in ones count as data asset classes, whose
 * "fields" object is written by Serialize and read back by fields().
 */
#include "engine/assets/asset.h"

#include <nlohmann/json.hpp>

#include "base/format.h"
#include "base/log.h"
#include "engine/assets/data_asset.h"
#include "engine/assets/prefab_asset.h"
#include "engine/assets/scene_asset.h"
#include "engine/assets/text_asset.h"
#include "engine/rendering/sprite.h"

namespace rovane::engine {

// Goes by the name alone, so "Manifest" passes and so does "DataAsset" itself, which is not among
// the excluded names.
bool Asset::IsDataAssetType(std::string_view typeName) {
    return !typeName.empty() && typeName != AssetTypes::OBJECT && typeName != AssetTypes::TEXT_ASSET &&
           typeName != AssetTypes::SCENE && typeName != AssetTypes::PREFAB && typeName != AssetTypes::SPRITE;
}

bool Asset::TypeMatches(std::string_view storedType, std::string_view wantedType) {
    // An empty wanted type asks for anything, as "Object" does.
    if (wantedType.empty() || wantedType == AssetTypes::OBJECT || wantedType == storedType) return true;
    return wantedType == AssetTypes::DATA_ASSET && IsDataAssetType(storedType);
}

std::shared_ptr<Asset> Asset::FromBytes(std::string name, std::string typeName, std::string bytes) {
    if (typeName == AssetTypes::TEXT_ASSET)
        return std::make_shared<TextAsset>(std::move(name), std::move(bytes));
    if (typeName == AssetTypes::SPRITE) {
        try {
            // The name is passed without a move because the handler below still logs it.
            return Sprite::FromPng(name, bytes);
        } catch (const std::runtime_error&) {
            base::Debug::LogError(
                base::Format("The asset {0} of type Sprite is no readable PNG picture.", name));
            return nullptr;
        }
    }
    // Parsed without exceptions so that a damaged asset is one log line; the
    // parser is iterative, so deep nesting cannot exhaust the stack.
    nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    // A parse error gives a discarded value; valid JSON such as an array or a number is refused
    // too.
    if (document.is_discarded() || !document.is_object()) {
        base::Debug::LogError(
            base::Format("The asset {0} of type {1} is not a JSON object document.", name, typeName));
        return nullptr;
    }
    if (typeName == AssetTypes::SCENE)
        return std::make_shared<SceneAsset>(std::move(name), std::move(document));
    if (typeName == AssetTypes::PREFAB)
        return std::make_shared<PrefabAsset>(std::move(name), std::move(document));
    // Only "Object" and an empty type name can still fail here.
    if (!IsDataAssetType(typeName)) {
        base::Debug::LogError(base::Format("The asset {0} has the unusable type {1}.", name, typeName));
        return nullptr;
    }
    return std::make_shared<DataAsset>(std::move(name), std::move(typeName), std::move(document));
}

std::string TextAsset::text() const {
    std::string_view view = _bytes;
    // Drops a UTF-8 byte order mark from the returned copy; the stored bytes keep it.
    if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
    return std::string(view);
}

const nlohmann::json& DataAsset::fields() const {
    // Static, so that the returned reference stays valid when the document has no "fields" object.
    static const nlohmann::json EMPTY = nlohmann::json::object();
    const auto& doc = document();
    if (doc.is_object()) {
        auto found = doc.find("fields");
        if (found != doc.end() && found->is_object()) return *found;
    }
    return EMPTY;
}

std::string DataAsset::Serialize(std::string_view className, const nlohmann::json& fields) {
    nlohmann::json doc = nlohmann::json::object();
    doc["class"] = std::string(className);
    doc["fields"] = fields;
    // Indents by one tab a level; dump throws if a string is not valid UTF-8.
    return doc.dump(1, '\t');
}

}  // namespace rovane::engine
