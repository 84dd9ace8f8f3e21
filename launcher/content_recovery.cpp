/*
 * Moves the content pair in the save folder between its current names and the kept ones. The files
 * on disk are the state, so each method decides anew from what exists: "ver.prev" tells whether a
 * pair is kept, and the first line of "ver.failed" tells whether the current "ver" is the one that
 * failed. Preserve() therefore writes the mark last, Commit() removes it first, and a restore
 * renames it last. Only the Notice lives in memory, in a static slot that ends with the process.
 */
#include "launcher/content_recovery.h"

#include <filesystem>
#include <system_error>

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "formats/sha256.h"
#include "launcher/publication_trust.h"
#include "launcher/versions.h"

namespace rovane::launcher {
namespace {

namespace fs = std::filesystem;

// Without a line break find() gives npos, and substr() then returns the whole text.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The failure marker is read by lines, so a reason such as "open failed\nerror 5" must not add
// one. Each break becomes a space.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

void Rename(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (error) throw std::system_error(error, base::Format("Cannot rename {0} to {1}", from, to));
}

// `to` as a second name of `from`, else as a copy written whole and renamed.
void LinkOrCopy(const std::string& from, const std::string& to) {
    std::error_code error;
    // create_hard_link() fails when `to` exists, so an old copy goes first. A link shares its
    // bytes with `from`: the kept name survives a rename over `from`, but not a write into it.
    fs::remove(to, error);
    fs::create_hard_link(from, to, error);
    if (!error) return;
    base::CopyFileAtomic(from, to);
}

}  // namespace

ContentRecovery::ContentRecovery(std::string savePath) : _savePath(std::move(savePath)) {}

std::string ContentRecovery::Path(std::string_view name) const {
    return _savePath + std::string(name);
}

void ContentRecovery::Step(const char* operation, int step) const {
    if (beforeStep) beforeStep(operation, step);
}

bool ContentRecovery::HasPrevious() const {
    return base::FileExists(Path(std::string(Versions::Filename) + PREVIOUS_SUFFIX));
}

void ContentRecovery::Preserve() {
    if (HasPrevious()) return;
    const std::string ver = Path(Versions::Filename);
    const std::string shipped = Path("ver.tmp");
    const std::string res = Path(Versions::Dataname);
    const std::string& source = base::FileExists(ver) ? ver : shipped;
    if (!base::FileExists(source) || !base::FileExists(res)) return;
    // Read before anything is written, so an unreadable record stops the keep without leaving half
    // a pair.
    auto bytes = base::ReadFile(source);
    if (!bytes) throw std::system_error(EIO, std::generic_category(), "Cannot read " + source);
    Step("keep", 1);
    LinkOrCopy(res, res + PREVIOUS_SUFFIX);
    // The data is synced before the mark that vouches for it is written.
    base::SyncFileAndFolder(res + PREVIOUS_SUFFIX);
    Step("keep", 2);
    base::WriteFileAtomic(ver + PREVIOUS_SUFFIX, *bytes);
    base::Debug::Log(base::Format("Kept version {0} until the new content has started",
                                  Versions::LoadVersion(ver + PREVIOUS_SUFFIX)));
}

void ContentRecovery::Commit() {
    if (!HasPrevious()) return;
    const std::string ver = Path(Versions::Filename);
    const std::string res = Path(Versions::Dataname);
    // The mark goes first: a stop between the two removals leaves only "res.prev", which
    // ResumeInterrupted() deletes.
    base::RemoveAll(ver + PREVIOUS_SUFFIX);
    base::RemoveAll(res + PREVIOUS_SUFFIX);
    base::SyncFileAndFolder(ver);
}

ContentRecovery::Notice ContentRecovery::Restore(const std::string& reason) {
    const std::string ver = Path(Versions::Filename);
    const std::string res = Path(Versions::Dataname);
    Notice notice;
    notice.failedVersion = Versions::LoadVersion(ver);
    notice.restoredVersion = Versions::LoadVersion(ver + PREVIOUS_SUFFIX);
    notice.reason = reason;
    auto failed = base::ReadFile(ver);
    Step("restore", 1);
    // From here on ResumeInterrupted() recognises this "ver" as failed and can finish the restore.
    // A stop before this write leaves the new content in place, to be started again.
    base::WriteFileAtomic(Path(FAILED_FILE),
                          base::Format("{0}\n{1}\n{2}\n", formats::Sha256::Of(failed.value_or("")),
                                       notice.failedVersion, OneLine(reason)));
    Step("restore", 2);
    base::RemoveAll(Path(PublicationTrust::DATA_STATEMENT));
    Step("restore", 3);
    if (base::FileExists(res + PREVIOUS_SUFFIX)) Rename(res + PREVIOUS_SUFFIX, res);
    Step("restore", 4);
    Rename(ver + PREVIOUS_SUFFIX, ver);
    base::SyncFileAndFolder(ver);
    return notice;
}

void ContentRecovery::ResumeInterrupted() {
    const std::string ver = Path(Versions::Filename);
    const std::string res = Path(Versions::Dataname);
    base::RemoveAll(ver + PREVIOUS_SUFFIX + ".writing");
    base::RemoveAll(res + PREVIOUS_SUFFIX + ".writing");
    if (!HasPrevious()) {
        // A keep cut short before its mark, or a commit cut short after it.
        base::RemoveAll(res + PREVIOUS_SUFFIX);
        return;
    }
    auto current = base::ReadFile(ver);
    if (!current || !IsFailed(*current)) return;  // new content, not started yet
    base::Debug::LogWarning("Finishing the return to the previous content");
    base::RemoveAll(Path(PublicationTrust::DATA_STATEMENT));
    // "res.prev" is already gone when the earlier restore stopped after renaming it; then only
    // "ver" is left to move.
    if (base::FileExists(res + PREVIOUS_SUFFIX)) Rename(res + PREVIOUS_SUFFIX, res);
    Rename(ver + PREVIOUS_SUFFIX, ver);
    base::SyncFileAndFolder(ver);
}

bool ContentRecovery::IsFailed(std::string_view verBytes) const {
    auto marker = base::ReadFile(Path(FAILED_FILE));
    return marker && FirstLine(*marker) == formats::Sha256::Of(verBytes);
}

void ContentRecovery::ForgetFailure() {
    base::RemoveAll(Path(FAILED_FILE));
}

namespace {
std::optional<ContentRecovery::Notice>& Slot() {
    static std::optional<ContentRecovery::Notice> notice;
    return notice;
}
}  // namespace

void ContentRecovery::PostNotice(Notice notice) {
    Slot() = std::move(notice);
}

std::optional<ContentRecovery::Notice> ContentRecovery::TakeNotice() {
    auto notice = std::move(Slot());
    // A moved-from optional still holds a value, so without the reset the next call would return
    // an emptied Notice instead of none.
    Slot().reset();
    return notice;
}

}  // namespace rovane::launcher
