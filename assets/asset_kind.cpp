/*
 * Picks an asset type from a path's lower-cased extension and opens the content only for ".asset"
 * files. The test in NeedsContent must match the one case in which TypeFor reads the bytes.
 */
#include "assets/asset_kind.h"

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "engine/assets/asset.h"

namespace rovane::assets {
namespace {

std::string ExtensionOf(std::string_view path) {
    size_t dot = path.rfind('.');
    size_t slash = path.find_last_of("/\\");
    // A dot before the last separator belongs to a folder: in "Assets/v1.2/readme" the dot is at 9
    // and the slash at 11, so there is no extension.
    return dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)
               ? ""
               : base::ToLowerAscii(path.substr(dot));
}

}  // namespace

bool AssetKind::NeedsContent(std::string_view path) {
    return ExtensionOf(path) == ".asset";
}

std::optional<std::string> AssetKind::TypeFor(std::string_view path, std::string_view bytes,
                                              std::string* error) {
    const std::string extension = ExtensionOf(path);
    if (extension == ".scene") return std::string(engine::AssetTypes::SCENE);
    if (extension == ".prefab") return std::string(engine::AssetTypes::PREFAB);
    if (extension == ".png") return std::string(engine::AssetTypes::SPRITE);
    if (extension != ".asset") return std::string(engine::AssetTypes::TEXT_ASSET);
    // Parsing without exceptions gives a non-object for broken JSON, which then ends in the same
    // error as a missing or unknown class.
    auto document = nlohmann::json::parse(bytes, nullptr, false);
    if (document.is_object()) {
        auto found = document.find("class");
        if (found != document.end() && found->is_string() &&
            engine::Asset::IsDataAssetType(found->get<std::string>()))
            return found->get<std::string>();
    }
    if (error) *error = "a data asset needs a JSON document with a \"class\" name";
    return std::nullopt;
}

}  // namespace rovane::assets
