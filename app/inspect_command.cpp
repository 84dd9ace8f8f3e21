#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "app/commands.h"
#include "base/binary_reader.h"
#include "base/files.h"
#include "base/format.h"
#include "assets/bundle_inspection.h"
#include "engine/asset_bundle.h"
#include "launcher/vdisk.h"
#include "launcher/version_file.h"
#include "launcher/versions.h"

namespace app {
namespace {

using nlohmann::ordered_json;
using Rovane::Core::VDisk;
using Rovane::Core::VersionFile;
using Rovane::Core::Versions;

enum class FileKind { Version, Data, Bundle, Unknown };

ordered_json VersionJson(const VersionFile& ver) {
    ordered_json records = ordered_json::array();
    for (const auto& file : ver.files) records.push_back({{"name", file.name}, {"len", file.len}, {"hash", file.hash}});
    return {{"kind", "ver"}, {"version", ver.version}, {"count", ver.files.size()}, {"records", records}};
}

ordered_json DataJson(const VDisk& disk) {
    ordered_json records = ordered_json::array();
    for (const auto& file : disk.files)
        records.push_back(
            {{"name", file.name}, {"len", file.len}, {"hash", file.hash}, {"id", file.id}, {"offset", file.offset}});
    return {{"kind", "res"},
            {"count", disk.files.size()},
            {"contentStart", disk.ContentStart()},
            {"contentLength", disk.ContentLength()},
            {"records", records}};
}

// A version file whose records end exactly at the end of the file.
std::optional<VersionFile> TryVersionFile(const std::string& path) {
    try {
        auto reader = base::BinaryReader::OpenFile(path);
        auto ver = VersionFile::Read(reader);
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
    if (name == Versions::Filename || name == std::string(Versions::Filename) + ".tmp") return FileKind::Version;
    if (name == Versions::Dataname) return FileKind::Data;
    if (TryVersionFile(path)) return FileKind::Version;
    if (LooksLikeDataFile(path)) return FileKind::Data;
    return FileKind::Unknown;
}

// The bundle branch: the index of the bundle (and its manifest, if any).
std::optional<ordered_json> BundleJson(const std::string& path) {
    return ordered_json::parse(assets::InspectBundle(path).dump());
}

ordered_json Inspect(const std::string& path) {
    switch (DetectKind(path)) {
        case FileKind::Version: return VersionJson(VersionFile::ReadFile(path));
        case FileKind::Data: {
            VDisk disk;
            disk.Load(path);
            return DataJson(disk);
        }
        case FileKind::Bundle:
            if (auto json = BundleJson(path)) return *json;
            throw std::runtime_error(base::Format("'{0}' is a bundle; bundles cannot be inspected yet", path));
        case FileKind::Unknown: break;
    }
    throw std::runtime_error(base::Format("'{0}' is not a version file, data file or bundle", path));
}

}  // namespace

// `rovane inspect FILE`: a version file, data file or bundle as JSON on stdout.
void AddInspectCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("inspect", "show a version file, data file or bundle as JSON");
    auto file = std::make_shared<std::string>();
    command->add_option("FILE", *file, "the file to show")->required();
    command->callback([&action, file] {
        action = [file] {
            if (!base::FileExists(*file)) throw std::runtime_error(base::Format("'{0}' is not a file", *file));
            std::printf("%s\n", Inspect(*file).dump(2).c_str());
            return 0;
        };
    });
}

}  // namespace app
