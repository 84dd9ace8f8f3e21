// Updater: the update controller of the launcher scene. It holds back the
// hot-fix start-up (Init) until the resources are ready, compares the version
// records shipped with the app, kept on the device and published on the
// server, copies the shipped resources into the save folder, queues the
// downloads of every file that differs from the server's record, merges them
// into the data file, and then initialises the asset loader, loads the game
// scene and starts the game. Its check is a chain of stepped routines; `_step`
// records how far it came, so a restarted check resumes there. Network and
// focus changes pause and resume the downloads or restart the check; failures
// become dialogs (MessageBox) or log lines.
//
// Beyond the plain check: a data file on the device that cannot be read is
// fetched whole again; the free space of the save folder is compared with
// what the update needs before the downloads start (and when a write fails
// because the disk is full), and a shortage is a dialog that says both
// figures; download failures that keep repeating are a dialog that says what
// fails; after completion no loose file in the save folder shadows a newer
// copy inside the data file.
//
// Patches: when the server keeps a side file "ver.deltas" (fetched once some
// record must be downloaded; a missing one is normal), a changed record whose
// current content on the device is a patch's base is fetched as that patch
// (PatchDownloads) and applied to its loose file before the merge; a patch
// that cannot be used is dropped and the whole file comes in the same run.
//
// Opt-in, each leaving the rest as it is when off:
// - `baseURL` may name several download servers (mirrors, MirrorList): the
//   version record and every file go on with the next one when one fails.
// - With `trustedKey` (the PEM text of a public key) only signed publications
//   are installed (PublicationTrust): the server's "ver" is fetched beside the
//   device's ("ver.new") with its statement "ver.sig", and replaces the
//   device's only when every file is in place; the shipped files are copied
//   only under their own statement; every file is checked against its signed
//   SHA-256. A refusal is a dialog, and nothing of the publication is installed.
// - With `recovery` the content on the device is kept until the new content
//   has started (ContentRecovery); when the new content fails to start the
//   kept pair comes back, the launcher scene is loaded again, says why and
//   starts that content, and the failed version is not installed again until
//   the server publishes another one.
//
// The phases each have a file of their own; updater.cpp runs them in order
// (Checking: copy, version check, downloads; OnComplete: patches, merge,
// hand-over) and holds the life-cycle and the dialogs. The hand-over that
// outlives the controller is GameHandOver; the records the next check
// repairs are kept by DataFileRepair.
//
// A behaviour on the launcher scene's updater object, beside its Downloader
// and NetworkMonitor (required companions, looked up at the first frame).
// It owns its routines; it does not own its listener (the update screen).
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/routine_scheduler.h"
#include "formats/signed_statement.h"
#include "formats/vfile.h"
#include "launcher/file_fetch.h"
#include "launcher/inetwork_monitor_listener.h"
#include "launcher/iupdater.h"
#include "launcher/patch_downloads.h"
#include "launcher/step.h"

namespace rovane::engine {
enum class RuntimePlatform;
}

namespace rovane::launcher {

class ContentRecovery;
class Download;
class Downloader;
class MessageBox;
class MirrorList;
class NetworkMonitor;
struct DownloadTrouble;
class PublicationTrust;

class Updater final : public engine::Behaviour,
                      public launcher::IUpdater,
                      public launcher::INetworkMonitorListener {
  public:
    static constexpr const char* DEFAULT_BASE_URL = "http://127.0.0.1:7888/DLC/";
    static constexpr const char* DEFAULT_GAME_SCENE = "Game.scene";
    // What the screen says while damaged records of the data file are fetched again.
    static constexpr const char* REPAIRING_MESSAGE = "Repairing the content...";
    // Repairs one run makes at most (a disk that keeps damaging what it is
    // given is not repaired for ever).
    static constexpr int MAX_REPAIRS = 2;

    // Settings, stored with the scene.
    std::string baseURL = DEFAULT_BASE_URL;
    std::string gameScene = DEFAULT_GAME_SCENE;
    bool enableVFS = true;
    // Plays the content project's files (the asset loader's development
    // mode) without a version check: no server is asked.
    bool development = false;
    // The public key (PEM) publications must be signed with; empty: none.
    std::string trustedKey;
    // Keep the content that started until new content has started.
    bool recovery = false;

    // Beside the device's "ver": the server's, until it is installed.
    static constexpr const char* PENDING_VERSIONS = "ver.new";
    // The most bytes a server's "ver" and "ver.sig" may have: several times
    // what 100,000 files with 40-character names need (about 6 and 12 MiB),
    // so a server that sends more is broken or hostile, and the fetch fails.
    static constexpr int64_t MAX_VERSIONS_BYTES = int64_t{64} << 20;
    static constexpr int64_t MAX_STATEMENT_BYTES = int64_t{64} << 20;

    Updater();
    ~Updater() override;

    // Seam: the bytes free for files in `folder`, absent when unknown; by
    // default what the file system reports.
    std::function<std::optional<int64_t>(const std::string& folder)> freeSpace;

    // Starts the check, or restarts it at the current step.
    void StartUpdate();
    // Asks for confirmation, then deletes all downloaded data.
    void Clear();

    // The receiver of progress and messages; not owned. A listener that is a
    // component is forgotten once it is destroyed.
    launcher::IUpdater* listener() const;
    void SetListener(launcher::IUpdater* listener);

    // IUpdater: forwarded to the listener (OnClear also clears the data).
    void OnStart() override;
    void OnMessage(const std::string& msg) override;
    void OnProgress(float progress) override;
    void OnVersion(const std::string& ver) override;
    void OnClear() override;

    // INetworkMonitorListener.
    void OnReachablityChanged(engine::InternetReachability reachability) override;

    // Inspection (screens, tests).
    Step step() const { return _step; }
    const std::string& savePath() const { return _savePath; }
    const std::string& platform() const { return _platform; }
    const std::vector<formats::VFile>& versions() const;
    // True once completion has begun (the game scene is being loaded).
    bool completing() const { return _completing; }
    // The download servers (one unless `baseURL` names several).
    const MirrorList& mirrors() const { return *_mirrors; }
    // The patches this update fetches in place of whole files.
    PatchDownloads& patches() { return _patches; }
    // The return to the content that last started; null without `recovery`.
    ContentRecovery* contentRecovery() const { return _recovery.get(); }

    // Records of the data file that the next check fetches again (the game's
    // assembly could not be read from them); process-wide, taken by the next
    // controller that prepares downloads.
    static void RepairAtNextCheck(std::vector<formats::VFile> damaged);

    // The platform's folder name on the server; empty for platforms without one.
    static std::string GetPlatformForBundles(engine::RuntimePlatform platform);
    // The shipped-files folder as a URL prefix ending in "/".
    static std::string GetBasePath();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;

  private:
    // The run: the order of the phases, the life-cycle, the dialogs (updater.cpp).

    void Quit();
    void OnComplete();
    void CoroutingCatch();
    // Resumes the downloads in step Download, else starts the check again.
    void Resume();
    void ResumeAfterNetworkLoss();
    // Runs `onOk` or `onNo` (either may be null) when the box's button is
    // pressed, unless the controller is gone by then.
    void OnAnswer(MessageBox& box, void (Updater::*onOk)(), void (Updater::*onNo)());
    // The dialog that offers to try again or to leave: `retry` runs on its
    // first button, Quit on its second (as OnAnswer). Shown at once; a
    // routine that yields it waits until it closes.
    std::shared_ptr<MessageBox> AskRetryOrExit(std::string title, std::string message,
                                               void (Updater::*retry)(), std::string retryLabel = "RETRY",
                                               std::string exitLabel = "EXIT");
    engine::Routine Checking();

    // The version check: the shipped, device and server records, "ver" and
    // "ver.sig" fetched and trusted (updater_version_check.cpp).

    engine::Routine RequestCopy();
    engine::Routine UpdateCopy(std::vector<formats::VFile> versions, std::string basePath);
    // The shipped record's statement; false (logged) when it does not hold.
    engine::Routine CheckShippedPublication(bool* trusted);
    engine::Routine RequestVersions();
    // The server's record is fetched beside the device's and installed at
    // completion (a trusted key or recovery is set).
    bool Guarded() const { return _trust != nullptr || !_trustProblem.empty() || _recovery != nullptr; }
    // Where the server's record lies: "ver", or "ver.new" while it waits.
    std::string ServerVersionsPath() const;
    std::string ServerUrl(size_t mirror, const std::string& filename) const;
    // The path of a file below a base URL: the platform's folder, then the name.
    std::string ServerPath(const std::string& filename) const;
    // Drops the server's record that waits (nothing of it is installed).
    void DiscardPending();
    // Installs the server's record that waited.
    void CommitPending();
    // With recovery: keeps the device's pair before new content replaces it
    // (when the server's record is another one).
    void KeepWhatWorked();
    // Why the server's publication on `mirror` is refused; empty when it is
    // trusted (or nothing is checked). Fetches its statement.
    engine::Routine CheckServerPublication(size_t mirror, std::string* refusal);
    // The options of a fetch of the server's "ver" or "ver.sig": uncached,
    // at most `maxBytes`, within the downloads' bandwidth cap.
    FileFetch::Options ServerFetchOptions(int64_t maxBytes);
    // Waits for the fetch; one slower than the downloads' rate floor is
    // abandoned.
    engine::Routine AwaitFetch(std::shared_ptr<FileFetch> fetch);
    // Tells the user why the update is refused; RETRY checks again.
    void Refuse(const std::string& why);
    void OnRefused(const Download& download);

    // The downloads: what differs, whole or as patches, and the room they
    // need (updater_downloads.cpp).

    void PrepareDownloads();
    // The signed digest of `name` in the publication being installed; empty
    // without one.
    std::string SignedDigest(const std::string& name) const;
    // A packed file the device must download (it does not hold it at `path`
    // or in the data file, or not with its signed digest); `dataStatement`:
    // the data file's statement.
    bool MustDownload(const formats::VFile& item, const std::string& path,
                      const formats::SignedStatement* dataStatement) const;
    std::string GetDownloadURL(const std::string& filename) const;
    // Queues the records PrepareDownloads found changed: as patches where
    // the server's side file has one that fits, else whole.
    engine::Routine QueueChanged();
    // Fetches the server's side file from the mirror "ver" came from; none
    // (a 404, a file that does not read or is not the signed one): no patches.
    engine::Routine FetchDeltas();
    // Queues the file. With the virtual disk on (and `stage`), the file
    // stays at its temporary path once checked and the merge packs it from
    // there (Download::staged); when no merge runs, it is moved into place.
    void AddDownload(const formats::VFile& item, bool stage = true);
    // Queues `item` as the patch `choice` (the patch's own download record).
    void AddPatchDownload(const formats::VFile& item, const PatchChoice& choice);
    void OnUpdate(int64_t progress, int64_t size, float speed);
    // Bytes the queued update still needs in the save folder: what is left
    // to fetch, plus the new data file when the downloads are merged into one.
    int64_t SpaceNeeded() const;
    // The dialog text for too little free space, or absent when there is room.
    std::optional<std::string> SpaceShortage(bool diskFull) const;
    // The downloads stopped on failures that repeat: ask the user.
    void OnDownloadTrouble(const DownloadTrouble& trouble);
    void RestartDownloads();

    // The merge: patches applied, the downloads packed into the data file
    // (updater_merge.cpp).

    // Applies the fetched patches; true when some could not be used and
    // their whole files were queued (the downloads run again).
    bool ApplyPatches();
    // Merges the downloads into the data file (with the virtual disk on) and
    // loads it again; true when some records failed their check on the way
    // and are being fetched again (completion waits for them).
    bool MergeDownloads();
    // Moves the staged files of the downloads from `from` on to their save
    // paths: they were not merged, and loose files win over the data file.
    void UnstageDownloads(size_t from);
    // Records of the server's list whose loose files lie complete in the save
    // folder without being queued (left by an interrupted earlier run).
    std::vector<const formats::VFile*> LeftoverLooseFiles(
        std::span<const formats::VFile* const> queued) const;
    // Removes the loose files of the server's records whose current copy the
    // loaded data file holds: the asset loader would take the loose file first.
    void RemoveShadowingLooseFiles();
    // Writes (or removes) the data file's statement after completion.
    void RecordDataStatement(bool verified);

    // The repair of damaged records of the data file (updater_repair.cpp).

    // Fetches the damaged records again (the server's records of those
    // names) and merges them when they are in; false when nothing can be
    // fetched (no repair left in this run, none of them listed).
    bool StartRepair(const std::vector<formats::VFile>& damaged);
    // The content did not open from the data file: checks all of it and
    // repairs what is damaged; false when nothing is (or can be) repaired.
    bool RepairAtStart();

    // The hand-over to the game (updater_hand_over.cpp).

    engine::Routine LoadGameScene();

    // Shared by the phases: the companions and the listener, where the files
    // go, the server's records and servers, how far the run came.

    Step _step = Step::Wait;
    launcher::IUpdater* _listener = nullptr;
    std::weak_ptr<engine::Object> _listenerObject;
    bool _listenerIsObject = false;
    engine::Ref<Downloader> _downloader;
    engine::Ref<NetworkMonitor> _monitor;
    std::string _platform;
    std::string _savePath;
    // The server's records, shared with Versions' map of them (held once).
    std::shared_ptr<const std::vector<formats::VFile>> _versions;
    std::shared_ptr<MirrorList> _mirrors;
    engine::RoutineHandle _checking;
    bool _reachabilityChanged = false;
    bool _completing = false;
    // Quit() was asked for: the check goes no further.
    bool _quit = false;
    // The scene this controller came from (loaded again after a restore).
    std::string _launcherScene;
    // What a restore in this run tells the user first.
    std::string _restoreNotice;

    // The version check: the trust, the recovery, the publication it found.

    std::unique_ptr<PublicationTrust> _trust;
    // Why `trustedKey` cannot be used (every publication is refused then).
    std::string _trustProblem;
    std::shared_ptr<ContentRecovery> _recovery;
    // The server's record waits in PENDING_VERSIONS.
    bool _pending = false;
    // The statements of the server's and the shipped publication, with their texts.
    std::optional<formats::SignedStatement> _statement;
    std::string _statementText;
    std::optional<formats::SignedStatement> _shippedStatement;
    std::string _shippedStatementText;
    // The mirror the server's "ver" came from.
    size_t _versionsMirror = 0;

    // The downloads.

    // Every packed file was judged against the statement by PrepareDownloads.
    bool _allJudged = false;
    // The records that changed, until QueueChanged queues them: records of
    // the server's list `_changedList`, which stays alive as long.
    std::vector<const formats::VFile*> _changed;
    std::shared_ptr<const std::vector<formats::VFile>> _changedList;
    PatchDownloads _patches;

    // The merge.

    // Downloads already merged into the data file (a repair adds more).
    size_t _merged = 0;
    // Downloads before this one were moved out of staging (UnstageDownloads).
    size_t _unstagedBefore = 0;
    // The data file's index did not match its contents: it is rebuilt from
    // what checks out even when nothing is downloaded.
    bool _rebuild = false;

    // The repair.

    int _repairs = 0;
    // This check fetches damaged records again (the screen says so).
    bool _repairing = false;
};

}  // namespace rovane::launcher
