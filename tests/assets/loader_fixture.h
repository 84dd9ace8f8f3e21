// Builds small bundle sets on disk for loader tests: bundles from named
// typed blobs and the manifest bundle that maps their assets.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "assets/asset_loader.h"
#include "assets/manifest.h"
#include "base/files.h"
#include "engine/assets/asset_bundle.h"
#include "engine/assets/data_asset.h"
#include "engine/core/engine.h"

namespace rovane::assets::test {

struct BlobSpec {
    std::string path;  // "Assets/Text/a.txt"
    std::string type;
    std::string bytes;
};

// Writes `bundleName` into `folder` with the given assets.
inline void WriteBundle(const std::string& folder, const std::string& bundleName,
                        const std::vector<BlobSpec>& blobs) {
    engine::BundleWriter writer;
    for (const auto& blob : blobs) writer.Add(blob.path, blob.type, blob.bytes);
    writer.WriteToFile(folder + "/" + bundleName);
}

inline void WriteManifestBundle(const std::string& folder, const Manifest& manifest,
                                const std::string& bundleName = "manifest.bundle") {
    WriteBundle(folder, bundleName,
                {{Manifest::ASSET_PATH, Manifest::CLASS_NAME,
                  engine::DataAsset::Serialize(Manifest::CLASS_NAME, manifest.ToFields())}});
}

// A manifest for bundles given as name -> (dependency names, asset paths).
struct BundlePlan {
    std::string name;
    std::vector<std::string> deps;
    std::vector<std::string> assets;
};

inline Manifest MakeManifest(const std::vector<BundlePlan>& plans) {
    Manifest manifest;
    std::map<std::string, int32_t> index;
    for (const auto& plan : plans) index[plan.name] = static_cast<int32_t>(index.size());
    for (const auto& plan : plans) {
        BundleRef ref;
        ref.name = plan.name;
        ref.id = index[plan.name];
        for (const auto& dep : plan.deps) ref.deps.push_back(index.at(dep));
        manifest.bundles.push_back(ref);
        for (const auto& path : plan.assets) {
            std::string dir = base::FolderPart(path);
            auto found = std::find(manifest.dirs.begin(), manifest.dirs.end(), dir);
            if (found == manifest.dirs.end()) found = manifest.dirs.insert(manifest.dirs.end(), dir);
            manifest.assets.push_back({index[plan.name], static_cast<int32_t>(found - manifest.dirs.begin()),
                                       base::FinalComponent(path)});
        }
    }
    return manifest;
}

// Points `loader` at the bundle folders and runs Initialize to its end; the
// manifest may load asynchronously (a bundle read finished by a frame).
inline std::shared_ptr<AssetRequest> InitializeFrom(engine::Engine& engine, AssetLoader& loader,
                                                    const std::string& basePath,
                                                    const std::string& updatePath) {
    loader.basePath = basePath;
    loader.updatePath = updatePath;
    auto request = loader.Initialize();
    for (int frame = 0; frame < 100 && !request->IsDone(); ++frame) {
        loader.Update();
        if (!request->IsDone()) engine.RunFrame();
    }
    return request;
}

}  // namespace rovane::assets::test
