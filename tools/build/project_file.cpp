#include "tools/build/project_file.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/files.h"
#include "base/format.h"
#include "tools/build/platform_folder.h"

namespace rovane::tools {

namespace {

using nlohmann::ordered_json;

[[noreturn]] void Fail(const std::string& file, const std::string& why) {
    throw std::runtime_error(base::Format("{0}: {1}", file, why));
}

std::string TextOf(const ordered_json& value, const std::string& key, const std::string& file) {
    if (!value.is_string()) Fail(file, base::Format("\"{0}\" is not a text", key));
    return value.get<std::string>();
}

}  // namespace

ProjectFile ProjectFile::Read(const std::string& folder) {
    const std::string file = (std::filesystem::path(folder) / FILE_NAME).string();
    auto bytes = base::ReadFile(file);
    if (!bytes) {
        throw std::runtime_error(base::Format(
            "{0} is not a game project: it has no {1} (make one with rovane new)", folder, FILE_NAME));
    }
    ordered_json document;
    try {
        document = ordered_json::parse(*bytes);
    } catch (const nlohmann::json::parse_error& error) {
        Fail(file, base::Format("not valid JSON ({0})", error.what()));
    }
    if (!document.is_object()) Fail(file, "the project file is a JSON object");
    ProjectFile project;
    project.folder = folder;
    for (const auto& [key, value] : document.items()) {
        if (key == "name") {
            project.name = TextOf(value, key, file);
        } else if (key == "platform") {
            project.platform = TextOf(value, key, file);
            if (!engine::ParsePlatform(project.platform)) {
                Fail(file, base::Format("unknown platform \"{0}\"", project.platform));
            }
        } else if (key == "keyFile") {
            project.keyFile = TextOf(value, key, file);
        } else if (key == "scripts") {
            project.scripts = TextOf(value, key, file);
        } else if (key == "symbols") {
            if (!value.is_boolean()) Fail(file, "\"symbols\" is not true or false");
            project.symbols = value.get<bool>();
        } else if (key == "entry") {
            if (!value.is_object()) Fail(file, "\"entry\" is not an object of \"type\" and \"method\"");
            for (const auto& [part, text] : value.items()) {
                if (part == "type") {
                    project.entryType = TextOf(text, "entry.type", file);
                } else if (part == "method") {
                    project.entryMethod = TextOf(text, "entry.method", file);
                } else {
                    Fail(file, base::Format("unknown setting \"entry.{0}\"", part));
                }
            }
        } else {
            Fail(file, base::Format("unknown setting \"{0}\"", key));
        }
    }
    if (project.keyFile.empty()) Fail(file, "\"keyFile\" is empty");
    return project;
}

std::string ProjectFile::Text() const {
    ordered_json document = {{"name", name},       {"platform", Platform()},
                             {"keyFile", keyFile}, {"entry", {{"type", entryType}, {"method", entryMethod}}},
                             {"scripts", scripts}, {"symbols", symbols}};
    return document.dump(2) + "\n";
}

std::string ProjectFile::KeyPath() const {
    if (std::filesystem::path(keyFile).is_absolute()) return keyFile;
    return (std::filesystem::path(folder) / keyFile).string();
}

std::string ProjectFile::Platform() const {
    return platform.empty() ? HostPlatformName() : platform;
}

}  // namespace rovane::tools
