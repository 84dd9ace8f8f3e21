/*
 * Decides whether the installed content is replaced, and fetches the version records this rests
 * on. RequestCopy compares the record shipped with the app with the device's and leads to the copy
 * step or the versions step. RequestVersions goes through the mirrors for a server record, has its
 * signed statement checked where a key is set, and prepares the downloads. When Guarded() holds,
 * the server's record waits in a file of its own until CommitPending puts it in the place of "ver"
 * or DiscardPending drops it. The routines run over many frames and leave their results in members
 * such as _step, _statement and _versions.
 */
#include <filesystem>

#include "base/concat.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "formats/record_paths.h"
#include "formats/version_file.h"
#include "launcher/content_recovery.h"
#include "launcher/downloader.h"
#include "launcher/message_box.h"
#include "launcher/mirror_list.h"
#include "launcher/publication_trust.h"
#include "launcher/rate_floor.h"
#include "launcher/updater.h"
#include "launcher/versions.h"

namespace rovane::launcher {

namespace {

using base::Debug;

}  // namespace

// A shipped record that was fetched and not refused stays behind as "ver.tmp":
// CheckShippedPublication reads it here, and RequestVersions compares it with the server's record
// later.
engine::Routine Updater::RequestCopy() {
    Debug::Log("RequestCopy");
    const int32_t v1 = Versions::LoadVersion(_savePath + std::string(Versions::Filename));
    auto fetch =
        std::make_shared<FileFetch>(GetBasePath() + std::string(Versions::Filename), _savePath + "ver.tmp");
    co_yield fetch->operation();
    Debug::Log("Version.Filename: ver");
    const std::string error = fetch->Finish();
    // A copy of the shipped record left by an earlier start must not stand in
    // for the one that could not be fetched now (it is compared later).
    if (!error.empty()) base::RemoveAll(_savePath + "ver.tmp");
    int32_t v2 = error.empty() ? Versions::LoadVersion(_savePath + "ver.tmp") : -1;
    // Under a trusted key the shipped files are used only under their own statement.
    bool shippedTrusted = true;
    // A key that cannot be used (_trustProblem is set, _trust is not) also leads into the check,
    // which then refuses. Otherwise a broken key would count as no key at all.
    if (error.empty() && (_trust || !_trustProblem.empty())) {
        co_yield CheckShippedPublication(&shippedTrusted);
        if (!shippedTrusted) {
            base::RemoveAll(_savePath + "ver.tmp");
            v2 = -1;
        }
    }
    Debug::Log(base::Format("V1 vs V2: {0} vs {1}", v1, v2));
    if (v2 >= v1) Debug::LogWarning(base::Format("Local version higher than Online: {0} {1}", v2, v1));
    // The version numbers alone do not decide. After a failed fetch or a refusal v2 is -1, which
    // would still pass against a device whose own number came out as -1. Equal versions are
    // copied: 3 against 3 takes the copy step, 2 against 3 goes on to the server.
    if (error.empty() && v2 >= v1 && shippedTrusted) {
        _step = Step::Coping;
    } else {
        _step = Step::Versions;
    }
    if (!error.empty()) {
        Debug::LogError(
            "Offline mode need to copy the assets manually, no assets detected, game can not running");
    }
    Debug::Log("_step: " + StepName(_step));
}

// The list and the path are taken by value because the routine is suspended between frames, when a
// caller's own objects could be gone.
engine::Routine Updater::UpdateCopy(std::vector<formats::VFile> versions, std::string basePath) {
    Debug::Log("UpdateCopy " + basePath);
    // Signed shipped files are checked as they are copied; one that fails its
    // check replaces nothing (the old file stays until the copy is good).
    const bool signedCopy = _shippedStatement.has_value();
    // Gives an empty digest for an unsigned copy, and also for a name the shipped statement does
    // not list.
    auto shippedDigest = [&](const std::string& name) {
        const formats::SignedStatement::File* file = signedCopy ? _shippedStatement->Find(name) : nullptr;
        return file != nullptr ? file->sha256 : std::string();
    };
    std::string refusal;
    // A data file at the head of the list is the only thing copied. Without one there, the listed
    // files are copied one by one as loose files.
    if (!versions.empty() && versions.front().name == Versions::Dataname) {
        const std::string destination = _savePath + std::string(Versions::Dataname);
        if (signedCopy) {
            // The statement on the device describes the old data file. It goes before the new one
            // can arrive, so an interrupted copy leaves a data file without a statement rather
            // than one beside the wrong statement.
            base::RemoveAll(_savePath + PublicationTrust::DATA_STATEMENT);
        } else {
            base::RemoveAll(destination);
        }
        auto fetch = std::make_shared<FileFetch>(
            basePath + std::string(Versions::Dataname), destination,
            FileFetch::Options::Digest(shippedDigest(std::string(Versions::Dataname))));
        while (!fetch->isDone()) {
            OnMessage("Copying files " + destination);
            OnProgress(fetch->progress());
            co_yield engine::NextFrame{};
        }
        const std::string error = fetch->Finish();
        if (fetch->refused()) refusal = error;
        if (signedCopy && error.empty()) {
            // The copied data file holds what the shipped statement vouches for.
            base::WriteFileAtomic(_savePath + PublicationTrust::DATA_STATEMENT, _shippedStatementText);
        }
    } else {
        const size_t count = versions.size();
        // The first refusal ends the loop; the files copied before it stay in place.
        for (size_t i = 0; i < count && refusal.empty(); ++i) {
            const std::string destination = _savePath + versions[i].name;
            if (!signedCopy) base::RemoveAll(destination);
            auto fetch =
                std::make_shared<FileFetch>(basePath + versions[i].name, destination,
                                            FileFetch::Options::Digest(shippedDigest(versions[i].name)));
            co_yield fetch->operation();
            const std::string error = fetch->Finish();
            if (fetch->refused()) refusal = error;
            OnMessage(base::Format("Copying files：{0}/{1}", i, count));
            OnProgress(static_cast<float>(i) / static_cast<float>(count));
        }
    }
    if (refusal.empty()) co_return;
    Debug::LogError("The files shipped with the app were not copied: " + refusal);
    auto box = MessageBox::Show("Notice", "The files shipped with the app were not copied：" + refusal,
                                "CONTINUE", "EXIT");
    co_yield box;
    if (!box->isOk()) Quit();
}

// The answer goes out through the pointer, which must stay valid until the routine has ended;
// RequestCopy's flag does, as it lives in the frame of the waiting routine. It becomes true only
// once CheckShipped has returned without throwing.
engine::Routine Updater::CheckShippedPublication(bool* trusted) {
    *trusted = false;
    const std::string path = _savePath + "ver.sig.tmp";
    std::string fetchError;
    {
        auto fetch = std::make_shared<FileFetch>(GetBasePath() + formats::SignedStatement::FILE_NAME, path);
        co_yield fetch->operation();
        fetchError = fetch->Finish();
    }
    // A failed fetch is passed on as an absent statement, so that CheckShipped decides what its
    // absence means.
    std::optional<std::string> statement = fetchError.empty() ? base::ReadFile(path) : std::nullopt;
    base::RemoveAll(path);
    // Cleared before the check can throw: UpdateCopy takes a statement that is present as the sign
    // of a signed copy, and one from an earlier round must not pass for this one's.
    _shippedStatement.reset();
    _shippedStatementText.clear();
    try {
        if (!_trust) throw formats::TrustError("the trusted key cannot be used: " + _trustProblem);
        _shippedStatement =
            _trust->CheckShipped(base::ReadFile(_savePath + "ver.tmp").value_or(""), statement);
        _shippedStatementText = *statement;
        *trusted = true;
    } catch (const formats::TrustError& refusal) {
        Debug::LogError(std::string("The files shipped with the app are not used: ") + refusal.what());
    }
}

// Ends in one of three ways: with OnComplete when there is nothing to install, with Step::Prepared
// when downloads are queued, or with a question to the user. The error exits that follow the
// mirror loop drop the pending record before they ask.
engine::Routine Updater::RequestVersions() {
    OnMessage("Obtaining version information...");
    if (engine::Application::Current().internetReachability() == engine::InternetReachability::NotReachable) {
        co_yield AskRetryOrExit("NOTICE", "Check the network connection status", &Updater::StartUpdate);
        co_return;
    }
    // The server's record, from the first mirror that serves one (that the
    // trusted key vouches for): with one server, one fetch into "ver".
    const std::string target = ServerVersionsPath();
    std::string error;
    // Kept across the attempts, while error and unreadable are overwritten by the next one. If the
    // first mirror's publication is refused and the second cannot be reached, the user still hears
    // of the refusal.
    std::string refusal;
    bool unreadable = false;
    size_t mirror = _mirrors->Choose(0);
    // There are at most as many attempts as mirrors, so the loop ends even when all of them fail.
    for (size_t attempt = 0; attempt < _mirrors->size(); ++attempt) {
        {
            // The record replaces the device's only once it reads as one.
            FileFetch::Options options = ServerFetchOptions(MAX_VERSIONS_BYTES);
            // Returns the reason for turning the file down, or an empty string to take it. The
            // names are checked here as well because they are later appended to _savePath to form
            // the paths of files.
            options.accept = [](const std::string& path) -> std::string {
                try {
                    for (const formats::VFile& file : formats::VersionFile::ReadFile(path).files)
                        formats::detail::CheckRecordName(file.name, path);
                    return {};
                } catch (const std::exception& error) {
                    return base::Format("the server's version file cannot be read: {0}",
                                        base::ExceptionText(error));
                }
            };
            auto fetch = std::make_shared<FileFetch>(ServerUrl(mirror, std::string(Versions::Filename)),
                                                     target, std::move(options));
            co_yield AwaitFetch(fetch);
            error = fetch->Finish();
            unreadable = fetch->rejected();
            if (!error.empty()) {
                Debug::LogError(base::Format("Failed to obtain the server version from {0}: {1}",
                                             _mirrors->BaseUrl(mirror), error));
            }
        }
        if (error.empty() && (_trust || !_trustProblem.empty())) {
            std::string why;
            co_yield CheckServerPublication(mirror, &why);
            if (!why.empty()) {
                Debug::LogError(
                    base::Format("Refused the publication of {0}: {1}", _mirrors->BaseUrl(mirror), why));
                refusal = why;
                error = why;
                // The fetch has already put the record at the target. It must not lie there as if
                // accepted when the remaining mirrors fail too.
                base::RemoveAll(target);
            }
        }
        if (_mirrors->size() > 1) {
            if (error.empty()) {
                _mirrors->Succeeded(mirror);
            } else {
                _mirrors->Failed(mirror);
            }
        }
        if (error.empty()) {
            _versionsMirror = mirror;
            break;
        }
        mirror = _mirrors->Choose(_mirrors->Next(mirror));
    }
    // The refusal comes first, ahead of whatever the last mirror failed with. Once a later mirror
    // has delivered, error is empty and an earlier refusal no longer counts.
    if (!error.empty() && !refusal.empty()) {
        DiscardPending();
        Refuse(refusal);
        co_return;
    }
    if (!error.empty() && unreadable) {
        DiscardPending();
        AskRetryOrExit("Notice", "Failed to load the version file. Procedure", &Updater::StartUpdate, "retry",
                       "exit");
        Debug::Log("== End RequestVersions ==");
        co_return;
    }
    if (!error.empty()) {
        DiscardPending();
        co_yield AskRetryOrExit("Notice",
                                base::Format("Failed to obtain the server version. Procedure：{0}", error),
                                &Updater::StartUpdate);
        co_return;
    }
    // The recovery is asked with the bytes of the record, not with its version number. For a
    // record that failed before, the check ends as complete and the installed content stays.
    if (_recovery) {
        const std::string bytes = base::ReadFile(target).value_or("");
        if (_recovery->IsFailed(bytes)) {
            Debug::LogWarning(
                base::Format("Version {0} did not start on this device: it is not installed again until "
                             "the server publishes another one",
                             Versions::LoadVersion(target)));
            DiscardPending();
            OnComplete();
            Debug::Log("== End RequestVersions ==");
            co_return;
        }
        _recovery->ForgetFailure();
    }
    _pending = Guarded();
    bool failed = false;
    try {
        // "ver.tmp" is the shipped record that RequestCopy left. Shipped version 7 against 5 on
        // the server ends the check without a download; 5 against 5 goes on to the list.
        if (Versions::LoadVersion(_savePath + "ver.tmp") > Versions::LoadVersion(target)) {
            DiscardPending();
            OnComplete();
            Debug::Log("Local is newer, no need update");
            co_return;
        }
        _versions = Versions::LoadVersionList(target, true);
        if (_versions->empty()) {
            OnComplete();
        } else {
            PrepareDownloads();
            _step = Step::Prepared;
            Debug::Log("== Out PrepareDownloads ==");
        }
    } catch (const std::exception& exception) {
        Debug::LogException(exception);
        failed = true;
    }
    if (failed) {
        DiscardPending();
        AskRetryOrExit("Notice", "Failed to load the version file. Procedure", &Updater::StartUpdate, "retry",
                       "exit");
    }
    Debug::Log("== End RequestVersions ==");
}

// The server's record must already lie at ServerVersionsPath(), and "ver" must still be the
// device's old one, since both are handed to the check. An empty *refusal at the end means that
// the publication was accepted and _statement is set.
engine::Routine Updater::CheckServerPublication(size_t mirror, std::string* refusal) {
    refusal->clear();
    _statement.reset();
    _statementText.clear();
    if (!_trust) {
        *refusal = "the trusted key cannot be used: " + _trustProblem;
        co_return;
    }
    const std::string path = _savePath + formats::SignedStatement::FILE_NAME + ".new";
    std::string fetchError;
    {
        auto fetch = std::make_shared<FileFetch>(ServerUrl(mirror, formats::SignedStatement::FILE_NAME), path,
                                                 ServerFetchOptions(MAX_STATEMENT_BYTES));
        co_yield AwaitFetch(fetch);
        fetchError = fetch->Finish();
    }
    std::optional<std::string> statement = fetchError.empty() ? base::ReadFile(path) : std::nullopt;
    base::RemoveAll(path);
    try {
        const std::string ver = base::ReadFile(ServerVersionsPath()).value_or("");
        const std::string device = base::ReadFile(_savePath + std::string(Versions::Filename)).value_or("");
        _statement = _trust->CheckServer(ver, statement, device);
        _statementText = *statement;
    } catch (const formats::TrustError& error) {
        *refusal = error.what();
        // Without a statement the check can only report its absence; the transfer's own error
        // tells the reader of the log why there was none.
        if (!fetchError.empty()) *refusal += " (" + fetchError + ")";
    }
}

// Passes the downloader's bandwidth cap along, so that the user's limit covers these fetches too;
// without a downloader there is no cap.
FileFetch::Options Updater::ServerFetchOptions(int64_t maxBytes) {
    FileFetch::Options options;
    Downloader* downloader = _downloader.Get();
    options.cap = downloader ? downloader->bandwidthCap() : nullptr;
    options.maxBytes = maxBytes;
    options.uncached = true;
    return options;
}

// Reports nothing itself: the caller must call Finish() afterwards, which also applies to a fetch
// abandoned here. The shared pointer keeps the fetch alive while the routine is suspended.
engine::Routine Updater::AwaitFetch(std::shared_ptr<FileFetch> fetch) {
    // A fetch as slow as a stalled download is given up like one, unless the
    // user's cap is what holds it down.
    Downloader* downloader = _downloader.Get();
    const double minimum = downloader ? downloader->minBytesPerSecond : RateFloor::MIN_BYTES_PER_SECOND;
    const double window = downloader ? downloader->slowTime : RateFloor::SLOW_TIME;
    // With a minimum of 1000 bytes per second, a cap of 500 sets the floor to 0, because no
    // transfer could reach the minimum. A cap of 2000 leaves the floor at 1000, and a cap of 0
    // counts as none.
    const bool capped = downloader && downloader->maxBytesPerSecond > 0 &&
                        static_cast<double>(downloader->maxBytesPerSecond) < minimum;
    RateFloor floor(capped ? 0 : minimum, window);
    floor.Start(engine::Time::realtimeSinceStartup(), 0);
    while (!fetch->isDone()) {
        if (floor.TooSlow(engine::Time::realtimeSinceStartup(), fetch->received())) {
            fetch->Abandon(base::Format(
                "The transfer is too slow: under {0} bytes per second for {1} seconds", minimum, window));
            break;
        }
        co_yield engine::NextFrame{};
    }
}

// Both callers discard the pending record first, so a retry through StartUpdate does not find the
// refused one.
void Updater::Refuse(const std::string& why) {
    Debug::LogError("The update was refused: " + why);
    AskRetryOrExit("Notice", "The update was refused：" + why, &Updater::StartUpdate);
}

void Updater::OnRefused(const Download& download) {
    // Copied before Clear(), which may take the download and its error text with it.
    const std::string why = download.error;
    DiscardPending();
    // Nothing of the refused publication stays: what its downloads wrote
    // goes, and the check starts over (RETRY) from the server's record.
    if (auto* downloader = _downloader.Get()) {
        // The paths are worked out from the records, so they are collected before Clear() empties
        // the list. The files go only afterwards, when the downloader no longer has these
        // downloads.
        std::vector<std::string> written;
        for (const auto& record : downloader->records()) {
            written.push_back(downloader->SavePath(record));
            written.push_back(downloader->TempPath(record));
        }
        downloader->Clear();
        _patches.ForgetDownloads();
        // Both counters are positions in the downloader's records. Left at 40 after the list was
        // cleared, _merged would make MergeDownloads pass over the first 40 files of the next
        // round.
        _merged = 0;
        _unstagedBefore = 0;
        for (const std::string& path : written) base::RemoveAll(path);
    }
    _step = Step::Versions;
    Refuse(why);
}

// When Guarded() does not hold, the server's record goes straight to the device's "ver".
std::string Updater::ServerVersionsPath() const {
    return _savePath + (Guarded() ? std::string(PENDING_VERSIONS) : std::string(Versions::Filename));
}

// The parts are joined as they are, so the base URL must bring its own closing slash. For the
// platform "Windows", "ver" becomes "Windows/ver" behind it.
std::string Updater::ServerUrl(size_t mirror, const std::string& filename) const {
    return base::Concat(_mirrors->BaseUrl(mirror), ServerPath(filename));
}

std::string Updater::ServerPath(const std::string& filename) const {
    // A platform without a folder keeps its files in the base folder itself:
    // no empty segment (a "//" that not every server merges).
    return _platform.empty() ? filename : base::Concat(_platform, "/", filename);
}

// The file is removed only when Guarded() holds; otherwise the server's record was written to
// "ver" itself, which must stay.
void Updater::DiscardPending() {
    _pending = false;
    _statement.reset();
    _statementText.clear();
    if (Guarded()) base::RemoveAll(_savePath + PENDING_VERSIONS);
}

// Without a pending file nothing changes and no version is noted as installed. A rename that fails
// throws to the caller, again before Installed() is reached, so the trust's version never runs
// ahead of "ver".
void Updater::CommitPending() {
    _pending = false;
    const std::string pending = _savePath + PENDING_VERSIONS;
    const std::string ver = _savePath + std::string(Versions::Filename);
    auto next = base::ReadFile(pending);
    if (!next) return;
    // A missing "ver" compares unequal to the pending text, so a first install takes the rename.
    if (base::ReadFile(ver) == next) {
        base::RemoveAll(pending);
    } else {
        std::filesystem::rename(pending, ver);
        base::SyncFileAndFolder(ver);
    }
    if (_trust && _statement) _trust->Installed(_statement->version);
}

// Has to run before CommitPending, while "ver" still describes the content that worked, and only
// with _recovery set. Equal records mean that nothing new is coming, so there is nothing to
// preserve; two missing files compare equal as well.
void Updater::KeepWhatWorked() {
    const std::string ver = _savePath + std::string(Versions::Filename);
    if (base::ReadFile(_savePath + PENDING_VERSIONS) == base::ReadFile(ver)) return;
    try {
        _recovery->Preserve();
    } catch (const std::exception& exception) {
        // Without a kept pair the new content installs as it would without recovery.
        Debug::LogException(exception);
    }
}

}  // namespace rovane::launcher
