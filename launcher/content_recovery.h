// ContentRecovery: keeps the content that last worked until new content has
// started, and brings it back when the new content fails to start. The pair
// on the device ("ver" and "res" of the save folder; before any update, the
// shipped record copied as "ver.tmp" stands for "ver") is kept as
// "res.prev" (a hard link, else a copy) and then "ver.prev", the mark that a
// whole pair is kept. Commit() drops the kept pair once the new content
// started; Restore() records which "ver" failed and why ("ver.failed") and
// renames the kept pair back, "ver" last. Every step is a rename or a file
// written whole and renamed, and ResumeInterrupted() (at every start)
// finishes a restore that a kill cut short and removes what an interrupted
// keep or commit left, so a kill at any point leaves a usable pair.
//
// A "ver" recorded as failed is not installed again until the server
// publishes another one (IsFailed, ForgetFailure).
//
// Owned by the update controller (shared with its start-up handler, which
// outlives it). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rovane::launcher {

class ContentRecovery {
  public:
    static constexpr const char* PREVIOUS_SUFFIX = ".prev";
    static constexpr const char* FAILED_FILE = "ver.failed";

    // What a restore tells the user once the launcher is back.
    struct Notice {
        int32_t failedVersion = -1;
        int32_t restoredVersion = -1;
        std::string reason;
    };

    // `savePath` ends in "/".
    explicit ContentRecovery(std::string savePath);

    // Test seam: called before each step of a restore (1 to 4) and of
    // keeping a pair (1 and 2); a test ends the process there.
    std::function<void(const char* operation, int step)> beforeStep;

    void ResumeInterrupted();
    // Keeps the pair on the device, unless a pair is kept already (content
    // that never started does not replace the content that did) or the
    // device has no whole pair. Throws std::system_error.
    void Preserve();
    bool HasPrevious() const;
    void Commit();
    // Brings the kept pair back; the current "ver" is recorded as failed.
    // Returns the notice for the user. Throws std::system_error.
    Notice Restore(const std::string& reason);

    bool IsFailed(std::string_view verBytes) const;
    void ForgetFailure();

    // Process-wide: the restore of this run, for the launcher scene that the
    // restore loads again (its controller shows it once).
    static void PostNotice(Notice notice);
    static std::optional<Notice> TakeNotice();

  private:
    std::string Path(std::string_view name) const;
    void Step(const char* operation, int step) const;

    std::string _savePath;
};

}  // namespace rovane::launcher
