#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "base/binary_reader.h"
#include "base/files.h"
#include "base/format.h"
#include "engine/assets/asset_bundle.h"
#include "formats/version_file.h"
#include "launcher/vdisk.h"
#include "launcher/versions.h"
#include "tools/build/bundle_inspection.h"
#include "tools/publish/delta_report.h"
#include "tools/publish/version_diff.h"

namespace rovane::app {
namespace {

using formats::VersionFile;
using formats::VFile;
using launcher::VDisk;
using launcher::Versions;
using nlohmann::ordered_json;

// What DetectKind decides and Inspect switches on; Unknown ends in an error there.
enum class FileKind { Version, Data, Bundle, ObjectTree, Unknown };

ordered_json VersionJson(const VersionFile& ver) {
    ordered_json records = ordered_json::array();
    for (const auto& file : ver.files)
        records.push_back({{"name", file.name}, {"len", file.len}, {"hash", file.hash}});
    return {{"kind", "ver"}, {"version", ver.version}, {"count", ver.files.size()}, {"records", records}};
}

ordered_json DataJson(const VDisk& disk) {
    ordered_json records = ordered_json::array();
    for (const auto& file : disk.files)
        records.push_back({{"name", file.name},
                           {"len", file.len},
                           {"hash", file.hash},
                           {"id", file.id},
                           {"offset", file.offset}});
    return {{"kind", "res"},
            {"count", disk.files.size()},
            {"contentStart", disk.ContentStart()},
            {"contentLen", disk.ContentLength()},
            {"records", records}};
}

// A scene or prefab file as its object tree.
ordered_json ObjectTreeJson(const std::string& path) {
    auto text = base::ReadFile(path);
    if (!text) throw std::runtime_error(base::Format("cannot read '{0}'", path));
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& error) {
        throw std::runtime_error(base::Format("'{0}' is not valid JSON: {1}", path, error.what()));
    }
    const bool scene = path.ends_with(".scene");
    return {{"kind", scene ? "scene" : "prefab"},
            {"path", path},
            {"objects", ordered_json::parse(tools::ObjectTree(document).dump())}};
}

// A version file whose records end exactly at the end of the file.
std::optional<VersionFile> TryVersionFile(const std::string& path) {
    try {
        auto reader = base::BinaryReader::OpenFile(path);
        auto ver = VersionFile::Read(reader);
        // Leftover bytes mean the records only happened to parse, so the file falls through to
        // nullopt just as it does when reading throws.
        if (reader.Remaining() == 0) return ver;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// A data file whose contents end exactly at the end of the file.
bool LooksLikeDataFile(const std::string& path) {
    try {
        auto reader = base::BinaryReader::OpenFile(path);
        VDisk disk;
        disk.LoadIndex(reader);
        // With the contents starting at 100 and 400 bytes long, only a file of exactly 500 bytes
        // matches; a truncated or extended one does not.
        return disk.ContentStart() + disk.ContentLength() == reader.Length();
    } catch (const std::exception&) {
        return false;
    }
}

FileKind DetectKind(const std::string& path) {
    auto reader = base::BinaryReader::OpenFile(path);
    std::string magic(std::min<int64_t>(reader.Length(), engine::AssetBundle::MAGIC.size()), '\0');
    reader.ReadBytes(magic.data(), magic.size());
    if (magic == engine::AssetBundle::MAGIC) return FileKind::Bundle;
    std::string name = base::FinalComponent(path);
    if (name.ends_with(".scene") || name.ends_with(".prefab")) return FileKind::ObjectTree;
    if (name == Versions::Filename || name == std::string(Versions::Filename) + ".tmp")
        return FileKind::Version;
    if (name == Versions::Dataname) return FileKind::Data;
    if (TryVersionFile(path)) return FileKind::Version;
    if (LooksLikeDataFile(path)) return FileKind::Data;
    return FileKind::Unknown;
}

// The bundle branch: the index of the bundle (and its manifest, if any).
std::optional<ordered_json> BundleJson(const std::string& path) {
    return ordered_json::parse(tools::InspectBundle(path).dump());
}

ordered_json Inspect(const std::string& path) {
    switch (DetectKind(path)) {
        case FileKind::Version:
            return VersionJson(VersionFile::ReadFile(path));
        case FileKind::Data: {
            VDisk disk;
            disk.Load(path);
            return DataJson(disk);
        }
        case FileKind::Bundle:
            if (auto json = BundleJson(path)) return *json;
            throw std::runtime_error(
                base::Format("'{0}' is a bundle; bundles cannot be inspected yet", path));
        case FileKind::ObjectTree:
            return ObjectTreeJson(path);
        case FileKind::Unknown:
            break;
    }
    throw std::runtime_error(
        base::Format("'{0}' is not a version file, data file, bundle, scene or prefab", path));
}

// A folder stands for its version file.
std::string VersionFileOf(const std::string& path) {
    // Lets both sides of a comparison be given as a folder: "server/DLC" becomes "server/DLC/ver".
    // Other paths pass unchanged, so a missing file is left to the reader.
    if (std::filesystem::is_directory(path)) return path + "/" + std::string(Versions::Filename);
    return path;
}

ordered_json RecordJson(const VFile& record) {
    return {{"name", record.name}, {"len", record.len}, {"hash", record.hash}};
}

ordered_json DiffJson(const std::string& oldPath, const std::string& newPath) {
    const VersionFile before = VersionFile::ReadFile(VersionFileOf(oldPath));
    const VersionFile after = VersionFile::ReadFile(VersionFileOf(newPath));
    const tools::VersionDiff diff = tools::CompareVersions(before.files, after.files);
    ordered_json added = ordered_json::array();
    for (const auto& record : diff.added) added.push_back(RecordJson(record));
    ordered_json removed = ordered_json::array();
    for (const auto& record : diff.removed) removed.push_back(RecordJson(record));
    ordered_json changed = ordered_json::array();
    for (const auto& change : diff.changed) {
        changed.push_back({{"name", change.name},
                           {"oldLen", change.oldLen},
                           {"newLen", change.newLen},
                           {"oldHash", change.oldHash},
                           {"newHash", change.newHash}});
    }
    ordered_json downloads = ordered_json::array();
    for (const auto& record : diff.downloads) downloads.push_back(RecordJson(record));
    return {{"kind", "diff"},
            {"oldVersion", before.version},
            {"newVersion", after.version},
            {"added", added},
            {"removed", removed},
            {"changed", changed},
            {"unchanged", diff.unchanged},
            {"downloads", downloads},
            {"downloadLen", diff.downloadBytes}};
}

void RequireFile(const std::string& path) {
    if (!base::FileExists(path)) throw std::runtime_error(base::Format("'{0}' is not a file", path));
}

}  // namespace

// `rovane inspect FILE`: a version file, data file, bundle, scene or prefab
// as JSON on stdout; `rovane inspect OLD NEW`: what changed between two
// version files (or folders holding "ver"), as JSON.
void AddInspectCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand(
        "inspect",
        "show a version file, data file, bundle, scene or prefab as JSON; with two version files, the "
        "changes between them");
    auto files = std::make_shared<std::vector<std::string>>();
    command->add_option("FILE", *files, "the file to show, or OLD_VER NEW_VER")->required()->expected(1, 2);
    command->callback([&action, files] {
        action = [files] {
            if (files->size() == 2) {
                std::printf("%s\n", DiffJson((*files)[0], (*files)[1]).dump(2).c_str());
                return 0;
            }
            RequireFile(files->front());
            std::printf("%s\n", Inspect(files->front()).dump(2).c_str());
            return 0;
        };
    });
}

// `rovane diff OLD NEW`: the same comparison as lines: one per added,
// changed and removed file, then what a device on OLD downloads.
void AddDiffCommand(CLI::App& cli, VerbAction& action) {
    auto* command =
        cli.add_subcommand("diff", "list what changed between two version files (or their folders)");
    auto paths = std::make_shared<std::pair<std::string, std::string>>();
    command->add_option("OLD", paths->first, "the older version file or its folder")->required();
    command->add_option("NEW", paths->second, "the newer version file or its folder")->required();
    command->callback([&action, paths] {
        action = [paths] {
            const VersionFile before = VersionFile::ReadFile(VersionFileOf(paths->first));
            const VersionFile after = VersionFile::ReadFile(VersionFileOf(paths->second));
            const tools::VersionDiff diff = tools::CompareVersions(before.files, after.files);
            std::printf("version %d -> %d\n", before.version, after.version);
            for (const auto& record : diff.added) {
                std::printf("added    %s  %lld bytes\n", record.name.c_str(),
                            static_cast<long long>(record.len));
            }
            for (const auto& change : diff.changed) {
                std::printf("changed  %s  %lld -> %lld bytes\n", change.name.c_str(),
                            static_cast<long long>(change.oldLen), static_cast<long long>(change.newLen));
            }
            for (const auto& record : diff.removed) std::printf("removed  %s\n", record.name.c_str());
            std::printf("%zu unchanged; a device on version %d downloads %zu %s, %lld bytes\n",
                        diff.unchanged, before.version, diff.downloads.size(),
                        diff.downloads.size() == 1 ? "file" : "files",
                        static_cast<long long>(diff.downloadBytes));
            // A server folder with patches: what devices on its kept versions download.
            if (base::DirectoryExists(paths->second))
                for (const std::string& line : tools::DeltaReport(paths->second))
                    std::printf("%s\n", line.c_str());
            return 0;
        };
    });
}

}  // namespace rovane::app
