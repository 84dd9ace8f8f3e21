/*
 * Converts the manifest records to and from JSON. The to_json and from_json pairs are found by
 * nlohmann::json through argument-dependent lookup, so FromFields and ToFields can convert whole
 * vectors of records in one step.
 */
#include "assets/manifest.h"

namespace rovane::assets {

void to_json(nlohmann::json& out, const AssetRef& ref) {
    out = {{"bundle", ref.bundle}, {"dir", ref.dir}, {"name", ref.name}};
}

// An absent key takes the default given here, but a value of the wrong kind, such as a string for
// "bundle", throws. FromFields catches that, so one bad record rejects the whole manifest.
void from_json(const nlohmann::json& in, AssetRef& ref) {
    ref.bundle = in.value("bundle", int32_t{0});
    ref.dir = in.value("dir", int32_t{0});
    ref.name = in.value("name", std::string());
}

void to_json(nlohmann::json& out, const BundleRef& ref) {
    out = {{"deps", ref.deps}, {"hash", ref.hash}, {"id", ref.id}, {"len", ref.len}, {"name", ref.name}};
}

void from_json(const nlohmann::json& in, BundleRef& ref) {
    ref.deps = in.value("deps", std::vector<int32_t>());
    ref.hash = in.value("hash", std::string());
    ref.id = in.value("id", int32_t{0});
    ref.len = in.value("len", int64_t{0});
    ref.name = in.value("name", std::string());
}

std::optional<Manifest> Manifest::FromFields(const nlohmann::json& fields, std::string* error) {
    try {
        // Thrown inside the try block so that it leaves through the same handler as the conversion
        // errors.
        if (!fields.is_object()) throw std::invalid_argument("the fields are not an object");
        Manifest manifest;
        manifest.activeVariants = fields.value("activeVariants", std::vector<std::string>());
        manifest.assets = fields.value("assets", std::vector<AssetRef>());
        manifest.bundles = fields.value("bundles", std::vector<BundleRef>());
        manifest.dirs = fields.value("dirs", std::vector<std::string>());
        return manifest;
    } catch (const std::exception& failure) {
        if (error) *error = failure.what();
        return std::nullopt;
    }
}

// Writes all four keys even when their lists are empty. An AssetRef with bundle 2, dir 0 and name
// "a.png" becomes {"bundle":2,"dir":0,"name":"a.png"}.
nlohmann::json Manifest::ToFields() const {
    return {{"activeVariants", activeVariants}, {"assets", assets}, {"bundles", bundles}, {"dirs", dirs}};
}

}  // namespace rovane::assets
