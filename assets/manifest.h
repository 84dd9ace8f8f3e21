// The asset manifest: which bundle holds each loadable asset and which bundles
// each bundle depends on. Stored as the data asset "Assets/Manifest.asset"
// (class "Manifest") in its own bundle "manifest.bundle"; written by the
// bundle builder, read by the asset loader once per Initialize. Plain records;
// any thread (they hold no references).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace rovane::assets {

struct AssetRef {
    int32_t bundle = 0;  // index into Manifest::bundles
    int32_t dir = 0;     // index into Manifest::dirs
    std::string name;    // file name within the folder
};

struct BundleRef {
    std::vector<int32_t> deps;  // indices into Manifest::bundles
    std::string hash;
    int32_t id = 0;
    int64_t len = 0;
    std::string name;  // the bundle's file name
};

struct Manifest {
    static constexpr const char* CLASS_NAME = "Manifest";
    static constexpr const char* ASSET_PATH = "Assets/Manifest.asset";

    std::vector<std::string> activeVariants;
    std::vector<AssetRef> assets;
    std::vector<BundleRef> bundles;
    std::vector<std::string> dirs;

    // The stored fields of the data asset; absent (with `error` set) when a
    // field is missing a value of the right kind. Absent fields stay empty.
    static std::optional<Manifest> FromFields(const nlohmann::json& fields, std::string* error = nullptr);
    nlohmann::json ToFields() const;
};

}  // namespace rovane::assets
