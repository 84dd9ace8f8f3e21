/*
 * Turns a project's Assets tree into bundle files plus a manifest that describes them. PackedFiles
 * yields a sorted list of paths, ReadRules the optional grouping, and Build assigns each path to
 * one bundle, numbers the bundles, then writes them one after another while filling the manifest.
 * Those numbers tie everything together: assets and dependencies refer to bundles by them. The
 * manifest bundle is written last, once the lengths and hashes of the others are known.
 */
#include "tools/build/bundle_builder.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "assets/asset_kind.h"
#include "base/files.h"
#include "base/format.h"
#include "base/utf8.h"
#include "engine/assets/asset_bundle.h"
#include "engine/assets/data_asset.h"

namespace rovane::tools {
namespace {

namespace fs = std::filesystem;

struct Rule {
    std::string name;
    std::vector<std::string> folders;
    std::vector<std::string> deps;
};

struct Rules {
    std::vector<Rule> bundles;
    std::vector<std::string> activeVariants;
};

std::string WithExtension(std::string name) {
    // Lowering comes before the suffix test, so "Common.Bundle" becomes "common.bundle" and does
    // not get a second extension.
    name = base::ToLowerAscii(name);
    if (!name.ends_with(engine::AssetBundle::EXTENSION)) name += engine::AssetBundle::EXTENSION;
    return name;
}

// Names are joined directly to the output folder, so separators are refused. The leading dot test
// also catches an empty name from the rules, which WithExtension has already turned into the bare
// extension.
void CheckBundleName(const std::string& name) {
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.front() == '.' ||
        name == BundleBuilder::MANIFEST_BUNDLE)
        throw std::runtime_error(base::Format("The bundle name \"{0}\" is not a plain file name.", name));
}

Rules ReadRules(const std::string& projectRoot) {
    Rules rules;
    std::string path = projectRoot + "/" + BundleBuilder::RULES_FILE;
    // Without a rules file the rules stay empty, and each file falls back to its folder's default
    // bundle.
    if (!base::FileExists(path)) return rules;
    auto text = base::ReadFile(path);
    // With exceptions off, a syntax error gives a discarded value, which is no object; an
    // unreadable file, parsed as empty text, ends the same way. The throw below sits inside the
    // try so that its message gains the path.
    auto document = nlohmann::json::parse(text.value_or(""), nullptr, false);
    try {
        if (!document.is_object()) throw std::runtime_error("not a JSON object");
        rules.activeVariants = document.value("activeVariants", std::vector<std::string>());
        for (const auto& entry : document.value("bundles", nlohmann::json::array())) {
            Rule rule;
            rule.name = WithExtension(entry.at("name").get<std::string>());
            rule.folders = entry.value("folders", std::vector<std::string>());
            for (const auto& dep : entry.value("deps", std::vector<std::string>()))
                rule.deps.push_back(WithExtension(dep));
            rules.bundles.push_back(std::move(rule));
        }
    } catch (const std::exception& failure) {
        throw std::runtime_error(base::Format("{0} cannot be used: {1}", path, failure.what()));
    }
    return rules;
}

}  // namespace

// "Assets/UI/My Icons" gives "assets_ui_my_icons.bundle". Different folders can give the same
// name, as "Assets/a b" and "Assets/A_b" do; Build then packs them into one bundle.
std::string BundleBuilder::BundleNameForFolder(std::string_view folder) {
    std::string name = base::ToLowerAscii(folder);
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), ' ', '_');
    return name + std::string(engine::AssetBundle::EXTENSION);
}

std::vector<std::string> BundleBuilder::PackedFiles(const std::string& projectRoot) {
    const fs::path assetsRoot = fs::path(projectRoot) / "Assets";
    if (!base::DirectoryExists(assetsRoot.string()))
        throw std::runtime_error(base::Format("{0} holds no Assets folder.", projectRoot));
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(assetsRoot); it != fs::recursive_directory_iterator();
         ++it) {
        std::string leaf = it->path().filename().string();
        if (!leaf.empty() && leaf.front() == '.') {
            // Skipping the entry alone would not keep the iterator from descending into it.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        // A folder whose name ends in "~" is the project's own (the plain
        // development assembly lives in "Dll/Hidden~"): never packed.
        if (it->is_directory() && !leaf.empty() && leaf.back() == '~') {
            it.disable_recursion_pending();
            continue;
        }
        // A link may point anywhere: only what stays inside the project is
        // packed (under the link's own name); a link out of it is refused.
        if (it->is_symlink() && !base::ResolvesInside(it->path().string(), projectRoot))
            throw std::runtime_error(base::Format("{0} is a symbolic link that leads out of the project.",
                                                  base::SanitizeUtf8(it->path().string())));
        // This follows links, so a link to a regular file passes. Directories stop here but are
        // still descended into, except linked ones, which the iterator does not enter by default.
        if (!it->is_regular_file()) continue;
        // The lexical form works on the text alone and so keeps a link's own name instead of its
        // target's.
        std::string path = "Assets/" + it->path().lexically_relative(assetsRoot).generic_string();
        // Build stores its generated manifest under this same path.
        if (path == assets::Manifest::ASSET_PATH) continue;
        if (!base::IsValidUtf8(path))
            throw std::runtime_error(base::Format("{0} is not a UTF-8 path.", base::SanitizeUtf8(path)));
        files.push_back(path);
    }
    // Directory iteration has no specified order; sorting keeps bundle numbers and contents from
    // depending on it.
    std::sort(files.begin(), files.end());
    return files;
}

BundleBuilder::Result BundleBuilder::Build(const std::string& projectRoot,
                                           const std::string& outputFolder) const {
    // Every file, by project path ("Assets/..."), in a stable order.
    const std::vector<std::string> files = PackedFiles(projectRoot);
    Rules rules = ReadRules(projectRoot);

    auto bundleFor = [&](const std::string& path) {
        std::string folder = base::FolderPart(path);
        const Rule* best = nullptr;
        size_t bestLength = 0;
        // With "Assets/UI" and "Assets/UI/Icons" listed, a file in "Assets/UI/Icons" goes to the
        // second, 15 characters against 9. The added "/" keeps "Assets/UIKit" from matching
        // "Assets/UI". On equal lengths the later rule wins.
        for (const auto& rule : rules.bundles)
            for (const auto& listed : rule.folders)
                if ((folder == listed || folder.starts_with(listed + "/")) && listed.size() >= bestLength) {
                    best = &rule;
                    bestLength = listed.size();
                }
        return best ? best->name : BundleNameForFolder(folder);
    };

    // Bundles in the order of the rules, then in the order their files come.
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::string>> contents;
    // Bundles from rules are entered before any file is assigned, so one that receives no files is
    // still numbered and written. Names are compared after WithExtension, which makes "UI" and
    // "ui.bundle" duplicates.
    for (const auto& rule : rules.bundles) {
        CheckBundleName(rule.name);
        if (!contents.emplace(rule.name, std::vector<std::string>()).second)
            throw std::runtime_error(base::Format("The bundle {0} is listed twice in the rules.", rule.name));
        order.push_back(rule.name);
    }
    for (const auto& path : files) {
        std::string name = bundleFor(path);
        if (name == MANIFEST_BUNDLE)
            throw std::runtime_error(base::Format("{0} would land in the manifest bundle.", path));
        auto [at, added] = contents.emplace(name, std::vector<std::string>());
        if (added) order.push_back(name);
        at->second.push_back(path);
    }

    Result result;
    assets::Manifest& manifest = result.manifest;
    manifest.activeVariants = rules.activeVariants;
    std::map<std::string, int32_t> indexOf;
    // The right side is evaluated before indexOf[name] inserts, so the first bundle gets 0. Each
    // number equals the bundle's position in manifest.bundles, and numbering all of them up front
    // lets a bundle depend on one written later.
    for (const auto& name : order) indexOf[name] = static_cast<int32_t>(indexOf.size());
    std::map<std::string, int32_t> dirIndex;

    base::CreateDirectories(outputFolder);
    for (const auto& name : order) {
        engine::BundleWriter writer;
        for (const auto& path : contents[name]) {
            const std::string source = projectRoot + "/" + path;
            std::string reason;
            // Only files whose type depends on their content are loaded whole; the others are
            // handed over by source path.
            if (assets::AssetKind::NeedsContent(path)) {
                auto bytes = base::ReadFile(source);
                if (!bytes) throw std::runtime_error(base::Format("{0} cannot be read.", path));
                auto type = assets::AssetKind::TypeFor(path, *bytes, &reason);
                if (!type) throw std::runtime_error(base::Format("{0}: {1}", path, reason));
                writer.Add(path, *type, std::move(*bytes));
            } else {
                writer.AddFile(path, *assets::AssetKind::TypeFor(path, {}), source);
            }

            std::string dir = base::FolderPart(path);
            // The size is taken before the push, so it is the position a new folder will occupy;
            // for a known folder emplace keeps the old index. The map spans all bundles, so each
            // folder is listed once.
            auto [at, added] = dirIndex.emplace(dir, static_cast<int32_t>(manifest.dirs.size()));
            if (added) manifest.dirs.push_back(dir);
            manifest.assets.push_back({indexOf[name], at->second, base::FinalComponent(path)});
        }
        const std::string bundlePath = outputFolder + "/" + name;
        const uint64_t length = writer.WriteToFile(bundlePath);
        assets::BundleRef ref;
        ref.id = indexOf[name];
        ref.name = name;
        ref.len = static_cast<int64_t>(length);
        // Must follow WriteToFile, as the hash is taken from the finished file.
        ref.hash = hashFile ? hashFile(bundlePath) : std::string();
        // Rule names are unique by now, so at most one rule matches; a default folder bundle gets
        // no dependencies.
        for (const auto& rule : rules.bundles)
            if (rule.name == name)
                for (const auto& dep : rule.deps) {
                    // A dependency may name another rule's bundle or a default folder bundle,
                    // since both are numbered. A failure here leaves the bundles written so far in
                    // the output folder.
                    auto found = indexOf.find(dep);
                    if (found == indexOf.end())
                        throw std::runtime_error(
                            base::Format("The bundle {0} depends on {1}, which has no files.", name, dep));
                    ref.deps.push_back(found->second);
                }
        manifest.bundles.push_back(std::move(ref));
        result.bundles.push_back(name);
    }

    // The manifest bundle appears in result.bundles but has no entry in the manifest itself.
    engine::BundleWriter manifestWriter;
    manifestWriter.Add(assets::Manifest::ASSET_PATH, assets::Manifest::CLASS_NAME,
                       engine::DataAsset::Serialize(assets::Manifest::CLASS_NAME, manifest.ToFields()));
    manifestWriter.WriteToFile(outputFolder + "/" + MANIFEST_BUNDLE);
    result.bundles.push_back(MANIFEST_BUNDLE);
    return result;
}

}  // namespace rovane::tools
