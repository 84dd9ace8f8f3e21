#include "launcher/versions.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <unordered_set>

#include "base/concat.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "base/utf8.h"
#include "formats/record_index.h"
#include "formats/record_paths.h"
#include "formats/utility.h"
#include "formats/version_file.h"

namespace rovane::launcher {

struct Versions::State {
    VDisk disk;
    formats::VFileMap updateData;
    formats::VFileMap baseData;
    // The folder of the version file behind baseData: its names are relative to it.
    std::string baseRoot;
};

Versions::State& Versions::GetState() {
    static State state;
    return state;
}

VDisk& Versions::Disk() {
    return GetState().disk;
}
const formats::VFileMap& Versions::UpdateData() {
    return GetState().updateData;
}
const formats::VFileMap& Versions::BaseData() {
    return GetState().baseData;
}

void Versions::Reset() {
    verifyBy = VerifyBy::Hash;
    GetState() = State{};
}

int32_t Versions::LoadVersion(const std::string& filename) {
    if (!base::FileExists(filename)) return -1;
    try {
        auto reader = base::BinaryReader::OpenFile(filename);
        if (reader.Length() == 0) return -1;
        return reader.ReadInt32();
    } catch (const std::exception& error) {
        base::Debug::LogException(error);
        return -1;
    }
}

std::vector<formats::VFile> Versions::LoadVersions(const std::string& filename, bool update) {
    return *LoadVersionList(filename, update);
}

std::shared_ptr<const std::vector<formats::VFile>> Versions::LoadVersionList(const std::string& filename,
                                                                             bool update) {
    auto& state = GetState();
    std::string rootDir = base::FolderPart(filename);
    formats::VFileMap& data = update ? state.updateData : state.baseData;
    data.clear();
    if (!update) state.baseRoot = rootDir;

    auto reader = base::BinaryReader::OpenFile(filename);
    int32_t version = reader.ReadInt32();
    base::Debug::Log(base::Concat("LoadVersions:", version));
    int32_t count = formats::VFile::ReadCount(reader);
    auto files = std::make_shared<std::vector<formats::VFile>>();
    files->reserve(static_cast<size_t>(count));
    // Each folder the names need is made once, not once per record.
    std::unordered_set<std::string> folders;
    for (int32_t i = 0; i < count; ++i) {
        formats::VFile file;
        file.Deserialize(reader);
        formats::detail::CheckRecordName(file.name, filename);
        std::string folder = base::FolderPart(file.name);
        if (!folders.contains(folder)) {
            base::CreateDirectories(formats::detail::JoinRecordPath(rootDir, folder));
            folders.insert(std::move(folder));
        }
        files->push_back(std::move(file));
    }
    std::shared_ptr<const std::vector<formats::VFile>> list = std::move(files);
    data = formats::VFileMap(list);
    return list;
}

bool Versions::IsNew(const std::string& path, int64_t len, std::string_view hash) {
    auto& state = GetState();
    if (!state.baseData.empty()) {
        if (const formats::VFile* shipped =
                formats::detail::FindRecord(state.baseData, state.baseRoot, path)) {
            if (shipped->name == Dataname) return false;
            if (shipped->len == len && formats::Utility::VerifyCrc32Hash(shipped->hash, hash)) return false;
        }
    }
    if (state.disk.Exists()) {
        const formats::VFile* packed = state.disk.FindFile(path);
        if (packed && packed->len == len && formats::Utility::VerifyCrc32Hash(packed->hash, hash))
            return false;
    }
    // One look at the file: a missing one (or a folder) has no length.
    auto length = base::FileLength(path);
    if (!length || *length != len) return true;
    if (verifyBy != VerifyBy::Hash) return false;
    return !formats::Utility::VerifyCrc32Hash(formats::Utility::GetFileCRC32Hash(path), hash);
}

bool Versions::LoadDisk(const std::string& filename) {
    return GetState().disk.Load(filename);
}

std::vector<VDisk::Damage> Versions::UpdateDisk(const std::string& savePath,
                                                const std::vector<formats::VFile>& newFiles) {
    return UpdateDisk(savePath, formats::VFile::Pointers(newFiles));
}

std::vector<VDisk::Damage> Versions::UpdateDisk(const std::string& savePath,
                                                std::span<const formats::VFile* const> newFiles,
                                                const VDisk::StagedPathOf& stagedPathOf) {
    auto& state = GetState();
    // A record downloaded anew is not carried over (its loose file is the
    // fresh download), so it need not be in the kept list at all; the kept
    // ones are the disk's own records, not copies.
    std::vector<const formats::VFile*> saveFiles;
    {
        formats::RecordIndex downloaded;  // not held through the rebuild
        downloaded.Rebuild(newFiles);
        for (const auto& file : state.disk.files)
            if (state.updateData.contains(file.name) && !downloaded.Find(newFiles, file.name))
                saveFiles.push_back(&file);
    }
    return state.disk.Update(savePath, newFiles, saveFiles, stagedPathOf);
}

Versions::BundleSource Versions::FindBundle(const std::string& url) {
    const VDisk& disk = GetState().disk;
    auto file = disk.GetFile(url);
    if (file && file->offset < 0) file.reset();
    // A loose file beside the data file is a fresh download and wins; one
    // elsewhere (the files shipped with the app) only stands in for a bundle
    // that the data file does not hold, so an update is never shadowed by
    // the edition the app shipped with.
    if (base::FileExists(url) &&
        (!file || formats::detail::RelativeRecordName(url, base::FolderPart(disk.name)).has_value()))
        return {url};
    if (file) {
        // The region keeps the bundle inside its record; an empty record
        // gets a region too small for any bundle, so it is refused as damaged
        // instead of reading the next record's bytes.
        uint64_t region = file->len > 0 ? uint64_t(file->len) : 1;
        return {disk.name, uint64_t(file->offset), region};
    }
    return {url};
}

std::shared_ptr<engine::AssetBundle> Versions::LoadBundleFromFile(const std::string& url) {
    auto source = FindBundle(url);
    return engine::AssetBundle::LoadFromFile(source.path, source.offset, source.regionLength);
}

std::shared_ptr<engine::BundleLoadOperation> Versions::LoadBundleFromFileAsync(const std::string& url) {
    auto source = FindBundle(url);
    return engine::AssetBundle::LoadFromFileAsync(source.path, source.offset, source.regionLength);
}

}  // namespace rovane::launcher
