// A small content project on disk for bundle-building and loading tests:
// text assets below the loader's usual search paths, a scene, a prefab and a
// data asset, plus a hidden file and a "~" folder that must be left out.
#pragma once

#include <map>
#include <string>

#include "base/files.h"

namespace rovane::test_support {

inline const std::map<std::string, std::string>& ContentProjectFiles() {
    static const std::map<std::string, std::string> FILES = {
        {"Assets/HotUpdateResources/TextAsset/Localization.csv", "\xEF\xBB\xBFkey,en,zh\nhello,Hello,你好\n"},
        {"Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes",
         std::string("\x00\x01\x02\xFF encrypted", 14)},
        {"Assets/HotUpdateResources/Scene/Game.scene",
         R"({"objects":[{"id":1,"name":"Main Camera"},{"id":2,"name":"Player","parent":1}]})"},
        {"Assets/HotUpdateResources/Prefab/Enemy.prefab", R"({"objects":[{"id":1,"name":"Enemy"}]})"},
        {"Assets/HotUpdateResources/Data/Balance.asset", R"({"class":"Balance","fields":{"speed":3.5}})"},
        {"Assets/HotUpdateResources/TextAsset/Nested/Credits.txt", "credits"},
    };
    return FILES;
}

// Writes the project into `root` (which then holds "Assets/").
inline void WriteContentProject(const std::string& root) {
    for (const auto& [path, bytes] : ContentProjectFiles()) {
        base::CreateDirectories(root + "/" + base::FolderPart(path));
        base::WriteFileAtomic(root + "/" + path, bytes);
    }
    base::WriteFileAtomic(root + "/Assets/HotUpdateResources/TextAsset/.DS_Store", "junk");
    // The development folder's plain assembly: a "~" folder is never packed.
    base::CreateDirectories(root + "/Assets/HotUpdateResources/Dll/Hidden~");
    base::WriteFileAtomic(root + "/Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll", "plain");
}

}  // namespace rovane::test_support
