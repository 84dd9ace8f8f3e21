/*
 * Keeps the files of earlier publications on the server and makes patches from them to a new one.
 * KeepPublished stores a version file in the history folder and the files it lists in the bases
 * folder, named by content. Make compares a new version with that history, writes patch files and
 * returns an index for WriteIndex to store; Commit then prunes, and Plans adds up what devices
 * would download. The shared state is all on disk, so order counts: Commit keeps only patches
 * named by the stored index, which must therefore be written before it runs.
 */
#include "tools/publish/delta_publication.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "base/files.h"
#include "base/format.h"
#include "base/utf8.h"
#include "formats/crc32.h"
#include "formats/record_paths.h"
#include "formats/sha256.h"
#include "formats/utility.h"
#include "formats/version_file.h"
#include "launcher/decrypted_bundle.h"
#include "launcher/versions.h"
#include "tools/publish/patch_maker.h"

namespace rovane::tools {
namespace {

namespace fs = std::filesystem;

std::string Join(const std::string& folder, std::string_view name) {
    return formats::detail::JoinRecordPath(folder, name);
}
std::string DeltaFolder(const std::string& server) {
    return Join(server, DeltaPublication::FOLDER);
}
std::string HistoryFolder(const std::string& server) {
    return DeltaFolder(server) + "/history";
}
std::string BasesFolder(const std::string& server) {
    return DeltaFolder(server) + "/bases";
}
std::string PatchesFolder(const std::string& server) {
    return DeltaFolder(server) + "/patches";
}

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char above 127 may have.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Names a base by its content and not by its file name, so equal files of several versions or
// paths are stored once. Length 1024 with hash "AB12CD34" gives "1024-ab12cd34"; without the lower
// case, the same content could be stored under two names.
std::string BaseName(int64_t len, const std::string& crc) {
    return base::Format("{0}-{1}", len, Lower(crc));
}

// Equality here means equal length and CRC; the bytes themselves are not compared, and the case of
// the hash's letters does not matter.
bool SameContent(const formats::VFile& a, const formats::VFile& b) {
    return a.len == b.len && base::EqualsIgnoreCase(a.hash, b.hash);
}

// The kept versions of `server`, newest first.
std::vector<std::pair<int32_t, formats::VersionFile>> History(const std::string& server) {
    std::vector<std::pair<int32_t, formats::VersionFile>> versions;
    const std::string folder = HistoryFolder(server);
    if (!base::DirectoryExists(folder)) return versions;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The shortest accepted name has one character before ".ver".
        if (name.size() < 5 || name.substr(name.size() - 4) != ".ver") continue;
        int32_t version = 0;
        auto [end, error] = std::from_chars(name.data(), name.data() + name.size() - 4, version);
        // The number must fill the whole name before the suffix: "12.ver" is version 12, while
        // "12a.ver" is passed over, as is a number too large for 32 bits.
        if (error != std::errc() || end != name.data() + name.size() - 4) continue;
        try {
            versions.emplace_back(version, formats::VersionFile::ReadFile(entry.path().string()));
        } catch (const std::exception&) {
            // A damaged kept version gets no patches and is left as it is.
        }
    }
    // Directory order is unspecified, so callers rely on this sort to take the newest versions
    // from the front. It compares numbers, which puts 10 before 9.
    std::sort(versions.begin(), versions.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    return versions;
}

// For files the work cannot go on without. A missing base is handled differently: Make just skips
// it.
std::string ReadOrThrow(const std::string& path) {
    auto bytes = base::ReadFile(path);
    if (!bytes) throw std::runtime_error(base::Format("cannot read {0}", path));
    return std::move(*bytes);
}

// The patch from `oldBytes` to `newBytes` in the best form there is.
std::pair<std::string, std::string> BestPatch(const std::string& oldBytes, const std::string& newBytes,
                                              const std::string& key) {
    // The patch between the stored bytes is made in any case and stays the result unless a
    // decrypted one proves smaller.
    std::string patch = PatchMaker::Make(oldBytes, newBytes);
    std::string form = formats::DeltaIndex::FORM_BYTES;
    if (!key.empty() && launcher::DecryptedBundle::HasEncryptedAssets(newBytes)) {
        auto oldPlain = launcher::DecryptedBundle::Decrypt(oldBytes, key);
        auto newPlain = launcher::DecryptedBundle::Decrypt(newBytes, key);
        // The device rebuilds the stored bytes by encrypting again: only a
        // bundle that comes back the same can be patched decrypted.
        if (oldPlain && newPlain && launcher::DecryptedBundle::Encrypt(*newPlain, key) == newBytes) {
            std::string decrypted = PatchMaker::Make(*oldPlain, *newPlain);
            // On equal sizes the plain byte form stays, which spares the device decrypting and
            // encrypting again.
            if (decrypted.size() < patch.size()) {
                patch = std::move(decrypted);
                form = formats::DeltaIndex::FORM_DECRYPTED;
            }
        }
    }
    return {std::move(patch), std::move(form)};
}

// Removes the empty folders below `folder`, but not `folder` itself. The paths are collected
// first, because the tree must not change under a running iterator.
void RemoveEmptyFolders(const std::string& folder) {
    if (!base::DirectoryExists(folder)) return;
    std::vector<fs::path> folders;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_directory()) folders.push_back(entry.path());
    // Descending order puts "a/b" before "a", so a parent that held nothing but empty folders is
    // already empty when its turn comes.
    std::sort(folders.rbegin(), folders.rend());
    std::error_code ignored;
    for (const auto& path : folders)
        if (fs::is_empty(path, ignored)) fs::remove(path, ignored);
}

}  // namespace

// Besides the delta folder and the index, this matches the names the index can have while it is
// being written or published. The slash added to the folder name keeps a sibling that merely
// starts with the same letters from matching.
bool DeltaPublication::IsDeltaFile(const std::string& name) {
    const std::string folder = std::string(FOLDER) + "/";
    const std::string side = formats::DeltaIndex::FILE_NAME;
    return name.rfind(folder, 0) == 0 || name == side || name == side + ".writing" ||
           name.rfind(side + ".tmp", 0) == 0 ||
           name == side + std::string(launcher::Versions::PUBLISHING_SUFFIX);
}

// Copies the history, bases and patches into a stage, so that later steps can work there as on the
// server. The index beside the folder is not copied. Files of the same name are overwritten, other
// files in the stage stay, and without a delta folder the stage is not even created.
void DeltaPublication::SeedStage(const std::string& from, const std::string& stage) {
    if (!base::DirectoryExists(DeltaFolder(from))) return;
    base::CreateDirectories(stage);
    fs::copy(DeltaFolder(from), DeltaFolder(stage),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Lists the index, if there is one, and every file in the delta folder as sorted paths relative to
// `server`, with forward slashes.
std::vector<std::string> DeltaPublication::Files(const std::string& server) {
    std::vector<std::string> files;
    if (base::FileExists(Join(server, formats::DeltaIndex::FILE_NAME)))
        files.emplace_back(formats::DeltaIndex::FILE_NAME);
    if (!base::DirectoryExists(DeltaFolder(server))) return files;
    for (const auto& entry : fs::recursive_directory_iterator(DeltaFolder(server)))
        if (entry.is_regular_file())
            files.push_back(entry.path().lexically_relative(server).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

void DeltaPublication::WriteIndex(const std::string& server, const formats::DeltaIndex& index) {
    const std::string path = Join(server, formats::DeltaIndex::FILE_NAME);
    if (index.records.empty()) {
        // An index without records is stored as no file at all; leaving the old one would keep
        // offering patches of an earlier publication.
        base::RemoveAll(path);
    } else {
        base::WriteFileAtomic(path, index.Text());
    }
}

// Takes the version file and the files it lists from `published` and stores them below `keep`, or
// below `published` itself when `keep` is empty. Repeated calls are cheap, since a base that
// exists is not checked or copied again.
void DeltaPublication::KeepPublished(const std::string& published, const std::string& keep) {
    const std::string& server = keep.empty() ? published : keep;
    const std::string verPath = Join(published, launcher::Versions::Filename);
    if (!base::FileExists(verPath)) return;
    formats::VersionFile ver;
    try {
        ver = formats::VersionFile::ReadFile(verPath);
    } catch (const std::exception&) {
        return;  // no readable publication: nothing devices could hold
    }
    base::CreateDirectories(HistoryFolder(server));
    base::CreateDirectories(BasesFolder(server));
    bool complete = true;
    // Entry 0 is passed over here and in every other loop over a version's files in this code, so
    // a new loop has to start at 1 too.
    for (size_t i = 1; i < ver.files.size(); ++i) {
        const formats::VFile& record = ver.files[i];
        const std::string basePath = Join(BasesFolder(server), BaseName(record.len, record.hash));
        if (base::FileExists(basePath)) continue;
        const std::string path = Join(published, record.name);
        // Only bytes that are the record's: a file replaced since it was
        // published is not its base.
        if (base::FileLength(path) != record.len ||
            !formats::Utility::VerifyCrc32Hash(formats::Utility::GetFileCRC32Hash(path), record.hash)) {
            complete = false;
            continue;
        }
        base::CopyFileAtomic(path, basePath);
    }
    const std::string historyPath = Join(HistoryFolder(server), base::Format("{0}.ver", ver.version));
    // The version file goes in after its bases. If some bases could not be kept, it is still
    // stored when there is none for this version, but it does not replace an existing one.
    if (complete || !base::FileExists(historyPath)) base::WriteFileAtomic(historyPath, ReadOrThrow(verPath));
}

// Reads the new version from `content` and the history and bases from `server`, and writes the
// patch files to `server`. The index is only returned: the caller stores it with WriteIndex, by
// which time the patches it names exist.
formats::DeltaIndex DeltaPublication::Make(const std::string& content, const std::string& server,
                                           const Options& options) {
    const formats::VersionFile target =
        formats::VersionFile::ReadFile(Join(content, launcher::Versions::Filename));
    formats::DeltaIndex index;
    index.version = target.version;
    // With patches turned off, the index carries the version and no records, which WriteIndex
    // turns into a removed file.
    if (options.deltas <= 0) return index;
    std::vector<std::pair<int32_t, formats::VersionFile>> earlier;
    // History is newest first, so this takes the newest versions below the target, and versions at
    // or above it do not use up the limit. With 2 deltas, target 9 and kept versions 9, 8, 7 and
    // 6, it picks 8 and 7.
    for (auto& kept : History(server))
        if (kept.first < target.version && static_cast<int>(earlier.size()) < options.deltas)
            earlier.push_back(std::move(kept));

    for (size_t i = 1; i < target.files.size(); ++i) {
        const formats::VFile& record = target.files[i];
        if (record.len > MAX_PATCHED_LENGTH) continue;
        formats::DeltaIndex::Record entry{record.name, record.len, Lower(record.hash), {}};
        // Read when the first usable base turns up and then reused for the others, so a file that
        // has not changed is never loaded.
        std::optional<std::string> newBytes;
        std::set<std::string> tried;
        for (const auto& [version, ver] : earlier) {
            const formats::VFile* old = nullptr;
            // Files are matched by name alone, so a renamed file counts as new and gets no patch.
            for (size_t j = 1; j < ver.files.size() && !old; ++j)
                if (ver.files[j].name == record.name) old = &ver.files[j];
            if (!old || SameContent(*old, record)) continue;
            const std::string baseName = BaseName(old->len, old->hash);
            // Several earlier versions often hold the same content of a file; one patch serves
            // them all, since patches are found by base content and not by version.
            if (!tried.insert(baseName).second) continue;
            const std::string basePath = Join(BasesFolder(server), baseName);
            // A base that is not there counts as INT64_MAX long and is skipped by the same test as
            // one that is too large.
            if (base::FileLength(basePath).value_or(INT64_MAX) > MAX_PATCHED_LENGTH) continue;
            auto oldBytes = base::ReadFile(basePath);
            if (!oldBytes) continue;
            if (!newBytes) newBytes = ReadOrThrow(Join(content, record.name));
            auto [patch, form] = BestPatch(*oldBytes, *newBytes, options.key);
            // A patch is worth it only when it saves at least half the file.
            if (static_cast<int64_t>(patch.size()) * 2 >= record.len) continue;
            // For a file of 1000 bytes, a patch of 499 gets here and one of 500 does not.
            formats::DeltaIndex::Patch item;
            item.baseLen = old->len;
            item.baseCrc = Lower(old->hash);
            item.form = form;
            item.len = static_cast<int64_t>(patch.size());
            item.crc = Lower(formats::Utility::ToHash(formats::CRC32::Compute(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(patch.data()), patch.size()))));
            item.sha256 = formats::Sha256::Of(patch);
            // The path holds the file's name, the old content and the new CRC, so patches to
            // different targets lie side by side, and writing a new one leaves those of the
            // current index in place.
            item.path =
                base::Format("{0}/patches/{1}/{2}-{3}.patch", FOLDER, record.name, baseName, entry.crc);
            const std::string path = Join(server, item.path);
            base::CreateDirectories(base::FolderPart(path));
            base::WriteFileAtomic(path, patch);
            entry.patches.push_back(std::move(item));
        }
        // A file without a useful patch gets no record; Plans counts such a file at its full
        // length.
        if (!entry.patches.empty()) index.records.push_back(std::move(entry));
    }
    return index;
}

// Brings the delta folder in line with what is now published: it keeps the current version for
// later patches, then drops versions, bases and patches that are out of use.
void DeltaPublication::Commit(const std::string& server, const Options& options) {
    if (options.deltas <= 0) {
        // The index goes first, so that at no moment does it name patches that are already
        // deleted.
        base::RemoveAll(Join(server, formats::DeltaIndex::FILE_NAME));
        base::RemoveAll(DeltaFolder(server));
        return;
    }
    KeepPublished(server);
    auto history = History(server);
    std::set<std::string> bases;
    for (size_t i = 0; i < history.size(); ++i) {
        // One more than `deltas` is kept, because the newest entry is normally the version just
        // published. With 2 deltas, positions 0, 1 and 2 stay and the rest go.
        if (static_cast<int>(i) > options.deltas) {
            base::RemoveAll(Join(HistoryFolder(server), base::Format("{0}.ver", history[i].first)));
            continue;
        }
        // Gathers the bases of all the versions that stay, so a base shared with a dropped version
        // survives as long as one of them still names it.
        for (size_t j = 1; j < history[i].second.files.size(); ++j)
            bases.insert(BaseName(history[i].second.files[j].len, history[i].second.files[j].hash));
    }
    for (const auto& entry : fs::directory_iterator(BasesFolder(server)))
        if (!bases.contains(entry.path().filename().string())) base::RemoveAll(entry.path().string());

    // Without a readable index this set stays empty, and every patch file below is then removed as
    // stale.
    std::set<std::string> patches;
    if (auto index = formats::DeltaIndex::ReadFile(Join(server, formats::DeltaIndex::FILE_NAME)))
        for (const auto& record : index->records)
            for (const auto& patch : record.patches) patches.insert(Join(server, patch.path));
    const std::string patchFolder = PatchesFolder(server);
    if (!base::DirectoryExists(patchFolder)) return;
    // Stale files are listed first and deleted after the walk, so the iterator does not run over a
    // changing tree.
    std::vector<std::string> stale;
    for (const auto& entry : fs::recursive_directory_iterator(patchFolder))
        if (entry.is_regular_file() && !patches.contains(entry.path().generic_string()))
            stale.push_back(entry.path().string());
    for (const auto& path : stale) base::RemoveAll(path);
    RemoveEmptyFolders(patchFolder);
}

// Works out, for each kept version older than the current one, what a device holding it would
// download with and without patches. The plans come newest first, and nothing is written.
std::vector<DeltaPublication::DevicePlan> DeltaPublication::Plans(const std::string& server) {
    std::vector<DevicePlan> plans;
    const std::string verPath = Join(server, launcher::Versions::Filename);
    if (!base::FileExists(verPath)) return plans;
    const formats::VersionFile current = formats::VersionFile::ReadFile(verPath);
    // With no index, an empty one stands in, no patch is found and both sums come out equal.
    const formats::DeltaIndex index =
        formats::DeltaIndex::ReadFile(Join(server, formats::DeltaIndex::FILE_NAME))
            .value_or(formats::DeltaIndex{});
    for (const auto& [version, ver] : History(server)) {
        if (version >= current.version) continue;
        // The pointers refer into this iteration's `ver`, so the map must not outlive it.
        std::map<std::string, const formats::VFile*> before;
        for (size_t i = 1; i < ver.files.size(); ++i) before[ver.files[i].name] = &ver.files[i];
        DevicePlan plan;
        plan.version = version;
        for (size_t i = 1; i < current.files.size(); ++i) {
            const formats::VFile& record = current.files[i];
            auto old = before.find(record.name);
            if (old != before.end() && SameContent(*old->second, record)) continue;
            ++plan.files;
            plan.withoutPatches += record.len;
            const formats::DeltaIndex::Patch* patch = nullptr;
            // A patch needs an old file of the same name, an index record for exactly the current
            // content, and a patch made from exactly the old content; otherwise the full file
            // counts.
            if (old != before.end())
                if (const auto* entry = index.Find(record.name, record.len, record.hash))
                    patch = formats::DeltaIndex::FindPatch(*entry, old->second->len, old->second->hash);
            // A changed file of 1000 bytes with a patch of 300 adds 1000 to the sum without
            // patches and 300 to this one.
            plan.withPatches += patch ? patch->len : record.len;
            if (patch) ++plan.patches;
        }
        plans.push_back(plan);
    }
    return plans;
}

}  // namespace rovane::tools
