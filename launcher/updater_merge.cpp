#include <algorithm>
#include <deque>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "base/concat.h"
#include "base/files.h"
#include "base/log.h"
#include "formats/record_index.h"
#include "formats/utility.h"
#include "formats/vfile_map.h"
#include "launcher/downloader.h"
#include "launcher/publication_trust.h"
#include "launcher/updater.h"
#include "launcher/vdisk.h"
#include "launcher/versions.h"

namespace rovane::launcher {

namespace {

using base::Debug;

bool IsCurrentLooseFile(const std::string& path, const formats::VFile& record) {
    auto length = base::FileLength(path);
    if (!length || *length != record.len) return false;
    if (Versions::verifyBy != VerifyBy::Hash) return true;
    return formats::Utility::VerifyCrc32Hash(formats::Utility::GetFileCRC32Hash(path), record.hash);
}

}  // namespace

void Updater::RecordDataStatement(bool verified) {
    if (!_trust) return;
    const std::string path = _savePath + PublicationTrust::DATA_STATEMENT;
    if (!verified) {
        base::RemoveAll(path);
    } else if (_statement && _allJudged) {
        base::WriteFileAtomic(path, _statementText);
    }
}

bool Updater::ApplyPatches() {
    Downloader* downloader = _downloader.Get();
    if (downloader == nullptr) return false;
    const std::vector<formats::VFile> whole =
        _patches.ApplyFetched(*downloader, Versions::Disk(), _savePath,
                              [this](const std::string& name) { return SignedDigest(name); });
    if (whole.empty()) return false;
    // (Packed in the place of their patches, from their save paths.)
    for (const formats::VFile& item : whole) AddDownload(item, false);
    _completing = false;
    _step = Step::Download;
    downloader->StartDownload();
    return true;
}

void Updater::UnstageDownloads(size_t from) {
    Downloader* downloader = _downloader.Get();
    if (downloader == nullptr) return;
    const auto& records = downloader->records();
    const size_t first = std::max(from, _unstagedBefore);
    _unstagedBefore = records.size();
    for (size_t i = first; i < records.size(); ++i) {
        if (!records[i].staged || !records[i].succeeded) continue;
        const std::string temporary = downloader->TempPath(records[i]);
        if (!base::FileExists(temporary)) continue;
        const std::string save = downloader->SavePath(records[i]);
        std::error_code error;
        std::filesystem::rename(temporary, save, error);
        if (error)
            Debug::LogError(base::Concat("Could not move ", temporary, " to ", save, ": ", error.message()));
    }
}

std::vector<const formats::VFile*> Updater::LeftoverLooseFiles(
    std::span<const formats::VFile* const> queued) const {
    formats::RecordIndex queuedNames;
    queuedNames.Rebuild(queued);
    std::vector<const formats::VFile*> leftovers;
    const std::vector<formats::VFile>& records = versions();
    for (size_t i = 1; i < records.size(); ++i) {
        const formats::VFile& record = records[i];
        if (queuedNames.Find(queued, record.name) || !IsCurrentLooseFile(_savePath + record.name, record))
            continue;
        leftovers.push_back(&record);
    }
    return leftovers;
}

bool Updater::MergeDownloads() {
    const std::string dataPath = _savePath + std::string(Versions::Dataname);
    bool merged = true;
    std::vector<formats::VFile> damaged;
    const size_t firstUnmerged = _merged;
    bool packed = false;
    try {
        // The merge's records are the server's (or the patches') own
        // where they can be: 100,000 of them are not copied again.
        std::vector<const formats::VFile*> newFiles;
        std::deque<formats::VFile> unlisted;
        const formats::VFileMap& server = Versions::UpdateData();
        // The downloader's record (+ 1) of each new file that lies at its
        // temporary path (staged); 0: its loose file.
        std::vector<uint32_t> stagedRecord;
        if (auto* downloader = _downloader.Get()) {
            const auto& records = downloader->records();
            newFiles.reserve(records.size() - std::min(_merged, records.size()));
            stagedRecord.reserve(newFiles.capacity());
            // A patched record keeps its place in the order of "ver", also
            // when its whole file came later instead.
            std::unordered_set<std::string_view> settled;
            for (size_t i = std::min(_merged, records.size()); i < records.size(); ++i) {
                bool patch = false;
                const formats::VFile* record = _patches.Settled(static_cast<int32_t>(i), &patch);
                // (A patch's own file is never packed, tracked or not.)
                if (patch || records[i].droppable) {
                    if (record != nullptr && settled.insert(record->name).second) {
                        newFiles.push_back(record);
                        stagedRecord.push_back(0);
                    }
                    continue;
                }
                if (settled.contains(records[i].name())) continue;
                const formats::VFile* listed = server.find(records[i].name());
                if (listed == nullptr || listed->hash != records[i].hash() || listed->len != records[i].len) {
                    formats::VFile& file = unlisted.emplace_back();
                    file.name = records[i].name();
                    file.hash = records[i].hash();
                    file.len = records[i].len;
                    listed = &file;
                }
                newFiles.push_back(listed);
                const bool staged = records[i].staged && i >= _unstagedBefore;
                stagedRecord.push_back(staged ? static_cast<uint32_t>(i + 1) : 0);
            }
        }
        if (base::FileExists(dataPath) &&
            (newFiles.empty() || newFiles.front()->name != Versions::Dataname)) {
            // Verified files that an interrupted earlier run downloaded
            // but did not get to merge belong in the data file as well.
            for (const formats::VFile* leftover : LeftoverLooseFiles(newFiles)) newFiles.push_back(leftover);
            if (!newFiles.empty() || _rebuild) {
                // The data file changes: its statement goes until it is whole again.
                if (_statement) RecordDataStatement(false);
                auto* downloader = _downloader.Get();
                const auto stagedPathOf = [&](size_t i) {
                    return i < stagedRecord.size() && stagedRecord[i] != 0 && downloader != nullptr
                               ? downloader->TempPath(downloader->records()[stagedRecord[i] - 1])
                               : std::string();
                };
                for (auto& damage : Versions::UpdateDisk(dataPath, newFiles, stagedPathOf))
                    damaged.push_back(std::move(damage.record));
                _rebuild = false;
            }
            packed = true;
        }
        if (auto* downloader = _downloader.Get()) _merged = downloader->records().size();
    } catch (const std::exception& exception) {
        // The loose files stay where they are and win over the data file.
        Debug::LogException(exception);
        merged = false;
    }
    // Staged files that were not packed become loose files.
    if (!packed) UnstageDownloads(firstUnmerged);
    try {
        // The old index describes the file before the merge: it goes
        // first, so the two are never held at once.
        Versions::Disk().Clear();
        if (Versions::LoadDisk(dataPath)) RemoveShadowingLooseFiles();
    } catch (const std::exception& exception) {
        // Bundles then come from loose and shipped files only.
        Debug::LogException(exception);
        Versions::Disk().Clear();
    }
    // What failed its check on the way is fetched again before the game starts.
    if (!damaged.empty() && StartRepair(damaged)) return true;
    try {
        RecordDataStatement(merged);
    } catch (const std::exception& exception) {
        Debug::LogException(exception);
    }
    return false;
}

void Updater::RemoveShadowingLooseFiles() {
    const VDisk& disk = Versions::Disk();
    const std::vector<formats::VFile>& records = versions();
    std::string path = _savePath;
    for (size_t i = 1; i < records.size(); ++i) {
        const formats::VFile& record = records[i];
        path.resize(_savePath.size());
        path += record.name;
        // The lookup first: only a loose file that the data file holds the same
        // record for needs a look on the disk.
        const formats::VFile* packed = disk.FindFile(path);
        if (!packed || packed->name != record.name || packed->len != record.len ||
            !formats::Utility::VerifyCrc32Hash(packed->hash, record.hash) || !base::FileExists(path))
            continue;
        std::error_code ignored;
        if (std::filesystem::remove(path, ignored)) Debug::Log(base::Concat("Delete:", path));
    }
}

}  // namespace rovane::launcher
