/*
 * Recognises bundle files and describes their contents as JSON. LooksLikeBundle compares only the
 * leading bytes, while InspectBundle opens the file through the engine, lists its index and adds
 * the decoded manifest if there is one. An unreadable bundle ends in an exception, an unreadable
 * manifest only in a missing key.
 */
#include "assets/bundle_inspection.h"

#include <fstream>
#include <stdexcept>

#include "assets/manifest.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/asset_bundle.h"
#include "engine/data_asset.h"

namespace assets {

bool LooksLikeBundle(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic(engine::AssetBundle::MAGIC.size(), '\0');
    // A missing file or one shorter than the magic fails the read and gives false, without an
    // exception.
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
        // The first captured error becomes the exception text. If the load failed without logging
        // one, the general message below is used.
        auto errors = capture.Lines(base::LogLevel::Error);
        if (!errors.empty()) reason = errors.front();
    }
    if (!bundle)
        throw std::runtime_error(reason.empty() ? base::Format("{0} is not a readable bundle.", path)
                                                : reason);
    // The version is the constant this program was built with, not a number taken from the
    // inspected file.
    nlohmann::json view = {{"kind", "bundle"},
                           {"path", path},
                           {"formatVersion", engine::AssetBundle::FORMAT_VERSION},
                           {"length", bundle->length()},
                           {"assets", nlohmann::json::array()}};
    for (const auto& entry : bundle->Entries())
        view["assets"].push_back(
            {{"name", entry.name}, {"type", entry.type}, {"offset", entry.offset}, {"length", entry.length}});
    if (bundle->Contains(Manifest::ASSET_PATH)) {
        auto data = std::dynamic_pointer_cast<engine::DataAsset>(
            bundle->LoadAsset(Manifest::ASSET_PATH, Manifest::CLASS_NAME));
        // Both a failed cast and fields that do not parse leave the optional empty, and the view
        // then has no "manifest" key.
        auto manifest = data ? Manifest::FromFields(data->fields()) : std::nullopt;
        if (manifest) view["manifest"] = manifest->ToFields();
    }
    return view;
}

}  // namespace assets
