/*
 * Carries each patch from choice to outcome through one map of plans keyed by download id. A plan
 * starts as Fetching and leaves that state in ApplyFetched, after which Settled reports its
 * record. The index set by SetIndex must still be there when ApplyFetched runs, because the base
 * is looked up in it again.
 */
#include "launcher/patch_downloads.h"

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "formats/record_paths.h"
#include "formats/signed_statement.h"
#include "launcher/downloader.h"
#include "launcher/patch_applier.h"

namespace rovane::launcher {

void PatchDownloads::SetIndex(formats::DeltaIndex index, const formats::SignedStatement* statement,
                              std::string key) {
    _index = std::move(index);
    _key = std::move(key);
    _signed.reset();
    if (statement == nullptr) return;
    // A statement that lists no patches leaves this map present but empty, so Choose refuses every
    // patch; a null statement leaves it absent, which skips that lookup.
    _signed.emplace();
    for (const formats::SignedStatement::File& file : statement->deltas)
        (*_signed)[file.name] = {file.sha256, file.len};
}

std::optional<PatchChoice> PatchDownloads::Choose(const formats::VFile& record, const VDisk& disk,
                                                  const std::string& saveFolder) const {
    if (!_index) return std::nullopt;
    auto choice = PatchChoice::For(*_index, record, disk, saveFolder);
    if (!choice) return std::nullopt;
    if (choice->patch.form == formats::DeltaIndex::FORM_DECRYPTED && _key.empty()) return std::nullopt;
    if (_signed) {
        // Signed: only a patch that the statement lists, as the side file does.
        auto listed = _signed->find(choice->patch.path);
        if (listed == _signed->end() || listed->second.second != choice->patch.len) return std::nullopt;
        choice->patch.sha256 = listed->second.first;
    } else {
        // The side file's digest is not what protects the result (its
        // length and CRC are checked); only a signed one is required.
        choice->patch.sha256.clear();
    }
    return choice;
}

void PatchDownloads::Track(int32_t downloadId, const formats::VFile& record,
                           const formats::DeltaIndex::Patch& patch) {
    Plan plan;
    // Name, length and hash are what the second lookup and the result check need; the offset and
    // other fields keep their defaults. Tracking an id again replaces its plan and sets it back to
    // Fetching.
    plan.record.name = record.name;
    plan.record.len = record.len;
    plan.record.hash = record.hash;
    plan.patch = patch;
    _plans[downloadId] = std::move(plan);
}

const formats::VFile* PatchDownloads::Settled(int32_t downloadId, bool* patchDownload) const {
    auto plan = _plans.find(downloadId);
    *patchDownload = plan != _plans.end();
    // The pointer leads into the plan map: tracking further ids does not move it, but
    // ForgetDownloads and Clear leave it dangling.
    return *patchDownload && plan->second.state != State::Fetching ? &plan->second.record : nullptr;
}

std::optional<std::string> PatchDownloads::Apply(const Plan& plan, const std::string& patchPath,
                                                 const VDisk& disk, const std::string& saveFolder,
                                                 const std::string& sha256) const {
    // The base is looked up again: what the device holds may have changed
    // since the patch was chosen (a repair, a loose file gone).
    if (!_index) return std::string("the side file is gone");
    auto now = PatchChoice::For(*_index, plan.record, disk, saveFolder);
    // Another patch may fit the device by now, but only the chosen one was fetched, so the lookup
    // must arrive at the same path.
    if (!now || now->patch.path != plan.patch.path) return std::string("the device no longer holds its base");
    const std::string output = formats::detail::JoinRecordPath(saveFolder, plan.record.name);
    // The temporary output is created beside the loose file, so the record's folder has to exist
    // first.
    base::CreateDirectories(base::FolderPart(output));
    PatchApplier::Options options;
    options.form = plan.patch.form;
    options.key = _key;
    options.afterPiece = afterPiece;
    return PatchApplier::Apply(now->base, patchPath, output, {plan.record.len, plan.record.hash, sha256},
                               options);
}

std::vector<formats::VFile> PatchDownloads::ApplyFetched(
    const Downloader& downloader, const VDisk& disk, const std::string& saveFolder,
    const std::function<std::string(const std::string&)>& sha256Of) {
    std::vector<formats::VFile> whole;
    const auto& records = downloader.records();
    for (auto& [id, plan] : _plans) {
        // The id doubles as an index into the manager's records; a plan whose id lies outside them
        // is passed over and stays Fetching. Settled plans are skipped, so a second call applies
        // nothing twice.
        if (plan.state != State::Fetching || id < 0 || static_cast<size_t>(id) >= records.size()) continue;
        const Downloader::Record& download = records[static_cast<size_t>(id)];
        const std::string savePath = downloader.SavePath(download);
        std::optional<std::string> why;
        try {
            why = download.dropped ? std::optional<std::string>(downloader.DropReason(id))
                                   : Apply(plan, savePath, disk, saveFolder, sha256Of(plan.record.name));
        } catch (const std::exception& error) {
            // The exception becomes this record's reason, so one failure does not keep the
            // remaining plans from being applied.
            why = base::ExceptionText(error);
        }
        base::RemoveAll(savePath);
        base::RemoveAll(downloader.TempPath(download));
        if (!why) {
            plan.state = State::Applied;
            base::Debug::Log(base::Format("Patched {0} ({1} bytes for {2})", plan.record.name, plan.patch.len,
                                          plan.record.len));
            continue;
        }
        base::Debug::LogWarning(base::Format(
            "The patch of {0} is not used ({1}): the whole file is downloaded", plan.record.name, *why));
        plan.state = State::FellBack;
        whole.push_back(plan.record);
    }
    return whole;
}

int64_t PatchDownloads::OutputBytes() const {
    int64_t bytes = 0;
    // Counts the finished record, not the patch: a 2 MB patch for a 300 MB record adds 300 MB
    // while it is Fetching and nothing once settled.
    for (const auto& [id, plan] : _plans)
        if (plan.state == State::Fetching) bytes += plan.record.len;
    return bytes;
}

// Unlike ForgetIndex this also drops the key and the plans; the afterPiece callback stays set.
void PatchDownloads::Clear() {
    _index.reset();
    _signed.reset();
    _key.clear();
    _plans.clear();
}

}  // namespace rovane::launcher
