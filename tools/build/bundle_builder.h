// Packs a content project (files under PROJECT/Assets/...) into bundles and
// the manifest bundle "manifest.bundle" (holding "Assets/Manifest.asset").
// By default each folder becomes one bundle named after its path in lower
// case ("Assets/UI/Icons" -> "assets_ui_icons.bundle"); an optional rules
// file PROJECT/bundles.json groups folders and declares dependencies:
//
//   {"bundles": [{"name": "ui", "folders": ["Assets/UI"], "deps": ["common"]}],
//    "activeVariants": []}
//
// A folder listed in a rule takes its whole subtree (the longest listed folder
// wins). Files are typed by AssetKind. Hidden files, folders whose names end
// in "~" (the development folder "Dll/Hidden~" holds the plain assembly) and
// a project's own "Assets/Manifest.asset" are left out. A symbolic link to a
// file inside the project is packed under the link's name; one that leads out
// of the project is refused. Failures (an unreadable project, a bad rule, a
// data asset without a class, such a link) throw std::runtime_error with a
// message that names the cause. Files other than data assets are streamed
// into their bundles, never held in memory whole. Any thread; one build at a
// time per folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/manifest.h"

namespace rovane::tools {

class BundleBuilder {
  public:
    static constexpr const char* RULES_FILE = "bundles.json";
    static constexpr const char* MANIFEST_BUNDLE = "manifest.bundle";

    // The hash text recorded for each bundle, from the bundle file written
    // (the content hash of a layer above; empty when unset).
    std::function<std::string(const std::string& bundlePath)> hashFile;

    struct Result {
        assets::Manifest manifest;
        std::vector<std::string> bundles;  // file names written, manifest bundle last
    };
    Result Build(const std::string& projectRoot, const std::string& outputFolder) const;

    // The project paths ("Assets/...") of the files Build packs, in byte
    // order: hidden files, "~" folders and the project's own manifest left
    // out. Throws std::runtime_error naming a symbolic link that leads out of
    // the project, a path that is not UTF-8, or a project without Assets.
    static std::vector<std::string> PackedFiles(const std::string& projectRoot);

    // The default bundle name of a folder path.
    static std::string BundleNameForFolder(std::string_view folder);
};

}  // namespace rovane::tools
