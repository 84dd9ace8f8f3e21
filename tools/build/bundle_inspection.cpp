/*
 * Turns a packed bundle file into JSON for display. InspectBundle loads the bundle, walks its
 * index and hands the document of each scene or prefab entry to ObjectTree, which checks it and
 * nests the flat object list by parent id. A bundle that does not load and a document that fails
 * the check both end as std::runtime_error, while an asset that comes back as another class just
 * leaves its part out of the view. LooksLikeBundle is a separate test of the first bytes that
 * InspectBundle does not depend on.
 */
#include "tools/build/bundle_inspection.h"

#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "assets/manifest.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/assets/asset_bundle.h"
#include "engine/assets/data_asset.h"
#include "engine/assets/json_asset.h"
#include "engine/scene/scene_format.h"

namespace rovane::tools {

bool LooksLikeBundle(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic(engine::AssetBundle::MAGIC.size(), '\0');
    // A file that is missing or shorter than the magic makes the read fail, so the answer is false
    // and not an exception.
    return in.read(magic.data(), static_cast<std::streamsize>(magic.size())) &&
           magic == engine::AssetBundle::MAGIC;
}

nlohmann::json InspectBundle(const std::string& path) {
    std::shared_ptr<engine::AssetBundle> bundle;
    std::string reason;
    {
        // The reader's reason goes into the one error message, not the log.
        base::CapturedLog capture;
        bundle = engine::AssetBundle::LoadFromFile(path);
        // The line is copied out because the capture ends with this block. The first error is kept
        // as the message, and later ones are dropped.
        auto errors = capture.Lines(base::LogLevel::Error);
        if (!errors.empty()) reason = errors.front();
    }
    if (!bundle)
        throw std::runtime_error(reason.empty() ? base::Format("{0} is not a readable bundle.", path)
                                                : reason);
    nlohmann::json view = {{"kind", "bundle"},
                           {"path", path},
                           {"formatVersion", engine::AssetBundle::FORMAT_VERSION},
                           {"len", bundle->length()},
                           {"assets", nlohmann::json::array()}};
    for (const auto& entry : bundle->Entries()) {
        nlohmann::json asset = {
            {"name", entry.name}, {"type", entry.type}, {"offset", entry.offset}, {"len", entry.length}};
        if (entry.type == engine::AssetTypes::SCENE || entry.type == engine::AssetTypes::PREFAB) {
            auto document =
                std::dynamic_pointer_cast<engine::JsonAsset>(bundle->LoadAsset(entry.name, entry.type));
            // ObjectTree throws for an unusable document, so one bad scene ends the inspection of
            // the whole bundle.
            if (document) asset["objects"] = ObjectTree(document->document());
        }
        view["assets"].push_back(std::move(asset));
    }
    if (bundle->Contains(assets::Manifest::ASSET_PATH)) {
        auto data = std::dynamic_pointer_cast<engine::DataAsset>(
            bundle->LoadAsset(assets::Manifest::ASSET_PATH, assets::Manifest::CLASS_NAME));
        // A failed cast or unreadable fields give no manifest, and the view then simply has no
        // "manifest" key.
        auto manifest = data ? assets::Manifest::FromFields(data->fields()) : std::nullopt;
        if (manifest) view["manifest"] = manifest->ToFields();
    }
    return view;
}

nlohmann::json ObjectTree(const nlohmann::json& document) {
    try {
        engine::SceneFormat::Validate(document);
    } catch (const engine::SceneFormatError& error) {
        throw std::runtime_error(error.what());
    }
    const nlohmann::json& objects = document["objects"];
    // Children in document order below their parents.
    std::map<int64_t, std::vector<const nlohmann::json*>> children;
    // Objects without a parent land under 0, the key of the roots. With ids 1 (no parent), 2 and 3
    // (parent 1) the map is 0:[1], 1:[2,3]. The pointers lead into `document`, which must not
    // change meanwhile.
    for (const auto& object : objects) children[object.value("parent", int64_t{0})].push_back(&object);
    // A std::function, because the lambda calls itself by name for each child. The recursion goes
    // as deep as the objects are nested.
    std::function<nlohmann::json(const nlohmann::json&)> node = [&](const nlohmann::json& object) {
        nlohmann::json components = nlohmann::json::array();
        if (auto stored = object.find("components"); stored != object.end() && stored->is_array()) {
            for (const auto& component : *stored) {
                components.push_back({{"type", component["type"]},
                                      {"enabled", component.value("enabled", true)},
                                      {"fields", component.value("fields", nlohmann::json::object())}});
            }
        }
        nlohmann::json below = nlohmann::json::array();
        const int64_t id = object["id"].get<int64_t>();
        if (auto found = children.find(id); found != children.end()) {
            for (const nlohmann::json* child : found->second) below.push_back(node(*child));
        }
        return nlohmann::json{{"name", object.value("name", std::string())},
                              {"id", id},
                              {"active", object.value("active", true)},
                              {"components", std::move(components)},
                              {"children", std::move(below)}};
    };
    nlohmann::json roots = nlohmann::json::array();
    // With no roots, children[0] makes an empty list and the result is an empty array.
    for (const nlohmann::json* root : children[0]) roots.push_back(node(*root));
    return roots;
}

}  // namespace rovane::tools
