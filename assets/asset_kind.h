// Which engine asset type a content project's file becomes, by its extension:
// ".scene" a scene, ".prefab" a prefab, ".png" a sprite, ".asset" a data
// asset of the class named in its document, anything else a text asset. Shared by the bundle
// builder and the development mode, so both give the same assets. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rovane::assets {

struct AssetKind {
    // The stored type name for a file at `path` with `bytes`; absent (with
    // `error` set) for a data asset whose document names no class.
    static std::optional<std::string> TypeFor(std::string_view path, std::string_view bytes,
                                              std::string* error = nullptr);
    // Whether TypeFor looks at the bytes of a file at `path` (a data asset's
    // document); for any other file it needs the path only, so a large file
    // need not be read to be typed.
    static bool NeedsContent(std::string_view path);
};

}  // namespace rovane::assets
