#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "base/concat.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/scene/scene_object.h"
#include "formats/utility.h"
#include "formats/vfile_map.h"
#include "launcher/data_file_repair.h"
#include "launcher/downloader.h"
#include "launcher/mirror_list.h"
#include "launcher/publication_trust.h"
#include "launcher/updater.h"
#include "launcher/vdisk.h"
#include "launcher/versions.h"
#include "script/hotfix/init.h"

namespace rovane::launcher {

namespace {

using base::Debug;

std::optional<int64_t> FileSystemFreeSpace(const std::string& folder) {
    struct statvfs status {};
    if (::statvfs(folder.c_str(), &status) != 0) return std::nullopt;
    return static_cast<int64_t>(status.f_bavail) * static_cast<int64_t>(status.f_frsize);
}

}  // namespace

std::string Updater::SignedDigest(const std::string& name) const {
    const formats::SignedStatement::File* file = _statement ? _statement->Find(name) : nullptr;
    return file != nullptr ? file->sha256 : std::string();
}

bool Updater::MustDownload(const formats::VFile& item, const std::string& path,
                           const formats::SignedStatement* dataStatement) const {
    if (Versions::IsNew(path, item.len, item.hash)) return true;
    // Under a statement, a file is kept only when it has the signed digest.
    return _statement && _trust && !_trust->Holds(*_statement, item, Versions::Disk(), dataStatement, path);
}

void Updater::PrepareDownloads() {
    Debug::Log("== Begin PrepareDownloads ==");
    _allJudged = false;
    _changed.clear();
    _changedList = _versions;
    if (enableVFS) {
        const std::string dataPath = _savePath + std::string(Versions::Dataname);
        if (!base::FileExists(dataPath)) {
            if (!versions().empty()) AddDownload(versions().front());
            // The whole data file comes, checked against the statement.
            _allJudged = true;
            base::RemoveAll(_savePath + PublicationTrust::DATA_STATEMENT);
            return;
        }
        try {
            Versions::LoadDisk(dataPath);
        } catch (const std::exception& exception) {
            Debug::LogException(exception);
            // An index that can be read but does not match the contents keeps
            // the records that lie inside the file: they are checked as the
            // rebuild copies them, and only what fails (or is missing) comes again.
            try {
                // A record the server lists with the same hash has the server's length.
                const std::vector<formats::VFile> outside = Versions::Disk().Salvage(
                    dataPath, [](const formats::VFile& record) -> std::optional<int64_t> {
                        const formats::VFile* listed = Versions::UpdateData().find(record.name);
                        if (listed == nullptr ||
                            !formats::Utility::VerifyCrc32Hash(listed->hash, record.hash))
                            return std::nullopt;
                        return listed->len;
                    });
                Debug::LogWarning(
                    base::Format("The data file {0} does not match its index; {1} of its records are "
                                 "checked, {2} are fetched again",
                                 dataPath, Versions::Disk().files.size(), outside.size()));
                _rebuild = true;
            } catch (const std::exception& unreadable) {
                // An index that cannot be read cannot be merged into and would
                // fail every start: the file goes, and the whole data file is
                // fetched again, as for a device without one.
                Debug::LogException(unreadable);
                Debug::LogWarning("The data file " + dataPath + " cannot be read; it is downloaded again");
                Versions::Disk().Clear();
                base::RemoveAll(dataPath);
                if (!versions().empty()) AddDownload(versions().front());
                _allJudged = true;
                base::RemoveAll(_savePath + PublicationTrust::DATA_STATEMENT);
                return;
            }
        }
        // The content on the device works as it is: it is kept before
        // anything of the new content can replace a file of it.
        if (_recovery && _pending) KeepWhatWorked();
    }
    std::optional<formats::SignedStatement> dataStatement;
    if (_statement && _trust)
        dataStatement = _trust->ReadStatement(_savePath + PublicationTrust::DATA_STATEMENT);
    // Records that the last start could not read from the data file come again.
    std::unordered_set<std::string> repair;
    for (const formats::VFile& damaged : DataFileRepair::Take()) repair.insert(damaged.name);
    _repairing = false;
    try {
        const std::vector<formats::VFile>& records = versions();
        const size_t count = records.size();
        std::string path = _savePath;
        for (size_t i = 1; i < count; ++i) {
            const formats::VFile& item = records[i];
            Debug::Log(base::Concat("i = ", i, " count ", count));
            path.resize(_savePath.size());
            path += item.name;
            if (repair.contains(item.name)) {
                Debug::LogWarning(base::Concat("Repairing ", item.name, ": it is fetched again"));
                _repairing = true;
                AddDownload(item);
            } else if (MustDownload(item, path, dataStatement ? &*dataStatement : nullptr)) {
                _changed.push_back(&item);
            } else {
                Debug::Log(base::Concat("Old ", _savePath, item.name));
            }
        }
    } catch (const std::exception& exception) {
        Debug::LogException(exception);
        return;
    }
    _allJudged = true;
    Debug::Log("== End PrepareDownloads ==");
}

std::string Updater::GetDownloadURL(const std::string& filename) const {
    return ServerUrl(0, filename);
}

engine::Routine Updater::QueueChanged() {
    const std::vector<const formats::VFile*> changed = std::exchange(_changed, {});
    const auto list = std::exchange(_changedList, {});
    co_yield FetchDeltas();
    try {
        for (const formats::VFile* record : changed) {
            const formats::VFile& item = *record;
            std::optional<PatchChoice> choice;
            try {
                choice = _patches.Choose(item, Versions::Disk(), _savePath);
            } catch (const std::exception& exception) {
                Debug::LogException(exception);
            }
            if (choice) {
                AddPatchDownload(item, *choice);
            } else {
                AddDownload(item);
            }
        }
    } catch (const std::exception& exception) {
        // As when PrepareDownloads queued them: what could be queued runs.
        Debug::LogException(exception);
        _allJudged = false;
    }
}

engine::Routine Updater::FetchDeltas() {
    // Signed: a side file the statement does not list is not used, so it is not asked for.
    _patches.ForgetIndex();
    const formats::SignedStatement::File* signedIndex = nullptr;
    if (_statement && _trust) {
        signedIndex = _statement->FindDelta(formats::DeltaIndex::FILE_NAME);
        if (signedIndex == nullptr) co_return;
    }
    const std::string path = _savePath + formats::DeltaIndex::FILE_NAME + ".new";
    FileFetch::Options options =
        ServerFetchOptions(signedIndex ? signedIndex->len : PatchDownloads::MAX_INDEX_BYTES);
    if (signedIndex) options.sha256 = signedIndex->sha256;
    std::string error;
    {
        auto fetch = std::make_shared<FileFetch>(ServerUrl(_versionsMirror, formats::DeltaIndex::FILE_NAME),
                                                 path, std::move(options));
        co_yield AwaitFetch(fetch);
        error = fetch->Finish();
    }
    if (!error.empty()) {
        // A server without patches answers 404: the whole files come, as always.
        Debug::Log(base::Format("No patches: {0}", error));
        base::RemoveAll(path);
        co_return;
    }
    try {
        auto index = formats::DeltaIndex::ReadFile(path);
        if (index) {
            auto* init = engine::FindObjectOfType<script::Init>();
            _patches.SetIndex(std::move(*index), signedIndex ? &*_statement : nullptr,
                              init != nullptr ? init->Key : std::string());
        }
    } catch (const std::exception& exception) {
        Debug::LogWarning("The server's patches are not used: " + base::ExceptionText(exception));
    }
    base::RemoveAll(path);
}

void Updater::AddPatchDownload(const formats::VFile& item, const PatchChoice& choice) {
    Downloader* downloader = _downloader.Get();
    if (downloader == nullptr) return;
    const formats::DeltaIndex::Patch& patch = choice.patch;
    const std::string savePath = _savePath + patch.path;
    // A patch fetched whole by a run that ended before applying it is
    // checked again as the download's file instead of coming again.
    if (base::FileLength(savePath) == patch.len) {
        std::error_code ignored;
        std::filesystem::rename(savePath, base::Concat(base::FolderPart(savePath), "/", patch.crc), ignored);
    }
    const bool mirrored = _mirrors->size() > 1;
    downloader->AddDownload(GetDownloadURL(patch.path), patch.path, savePath, patch.crc, patch.len,
                            patch.sha256, mirrored ? _mirrors : nullptr,
                            mirrored ? ServerPath(patch.path) : std::string(), true);
    _patches.Track(static_cast<int32_t>(downloader->records().size()) - 1, item, patch);
    Debug::Log(base::Format("Patch for {0}: {1} bytes instead of {2}", item.name, patch.len, item.len));
}

void Updater::AddDownload(const formats::VFile& item, bool stage) {
    if (auto* downloader = _downloader.Get()) {
        const bool mirrored = _mirrors->size() > 1;
        // A file that the merge packs needs no move into place of its own
        // (a rename costs about what creating the file does). Without a data
        // file to merge into, OnComplete moves it into place after all.
        const bool staged = stage && enableVFS && item.name != Versions::Dataname;
        downloader->AddDownload(GetDownloadURL(item.name), item.name, base::Concat(_savePath, item.name),
                                item.hash, item.len, SignedDigest(item.name), mirrored ? _mirrors : nullptr,
                                mirrored ? ServerPath(item.name) : std::string(), false, staged);
    }
}

void Updater::OnUpdate(int64_t progress, int64_t size, float speed) {
    OnMessage(base::Format("downloading...{0}/{1}, speed：{2}", Downloader::GetDisplaySize(progress),
                           Downloader::GetDisplaySize(size), Downloader::GetDisplaySpeed(speed)));
    // Nothing left to fetch (every temporary file complete) is all done.
    OnProgress(size > 0 ? std::clamp(static_cast<float>(progress) / static_cast<float>(size), 0.0f, 1.0f)
                        : 1.0f);
}

int64_t Updater::SpaceNeeded() const {
    const Downloader* downloader = _downloader.Get();
    if (downloader == nullptr) return 0;
    // A patch writes its record's whole length into a loose file.
    int64_t needed = std::max<int64_t>(0, downloader->size - downloader->position) + _patches.OutputBytes();
    const auto& records = downloader->records();
    const bool wholeDataFile = !records.empty() && records.front().name() == Versions::Dataname;
    if (enableVFS && !wholeDataFile && base::FileExists(_savePath + std::string(Versions::Dataname))) {
        // The merge writes the new data file beside the old one.
        for (size_t i = 1; i < versions().size(); ++i) needed += std::max<int64_t>(0, versions()[i].len);
    }
    return needed;
}

std::optional<std::string> Updater::SpaceShortage(bool diskFull) const {
    const int64_t needed = SpaceNeeded();
    const auto free = freeSpace ? freeSpace(_savePath) : FileSystemFreeSpace(_savePath);
    if (!diskFull && (!free || *free >= needed)) return std::nullopt;
    if (!free) {
        return base::Format("Not enough free space for the update: it needs {0}",
                            Downloader::GetDisplaySize(needed));
    }
    return base::Format("Not enough free space for the update: it needs {0}, {1} is free",
                        Downloader::GetDisplaySize(needed),
                        Downloader::GetDisplaySize(std::max<int64_t>(0, *free)));
}

void Updater::OnDownloadTrouble(const DownloadTrouble& trouble) {
    Debug::LogError(base::Format("The downloads stopped after {0} failures in a row: {1}", trouble.repeats,
                                 trouble.error));
    std::string content = trouble.failure == DownloadFailure::DiskFull
                              ? *SpaceShortage(true)
                              : base::Format("The download keeps failing：{0}", trouble.error);
    AskRetryOrExit("Notice", content, &Updater::RestartDownloads);
}

void Updater::RestartDownloads() {
    if (auto* downloader = _downloader.Get()) downloader->Restart();
}

}  // namespace rovane::launcher
