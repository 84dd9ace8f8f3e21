/*
 * Runs the update check as a coroutine whose progress is kept in _step, then starts the game
 * scene. Start prepares the mirrors, downloader callbacks, key and recovery before StartUpdate
 * launches Checking, which ends by handing the queued records to the downloader. The downloader's
 * finish callback leads to OnComplete, as does a check with nothing queued. Because _step lives in
 * the object, Resume can pick up after a loss of focus or network: it restarts the transfers in
 * Download and the check otherwise. Once _completing is set, focus and network events restart
 * nothing until OnClear resets it.
 */
#include "launcher/updater.h"

#include <exception>
#include <utility>

#include "assets/assets.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/net/download_handler_file.h"
#include "engine/net/web_request.h"
#include "engine/platform/application.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "formats/record_index.h"
#include "formats/record_paths.h"
#include "formats/trusted_key.h"
#include "formats/utility.h"
#include "formats/version_file.h"
#include "launcher/bundle_source.h"
#include "launcher/catchable_enumerator.h"
#include "launcher/content_recovery.h"
#include "launcher/downloader.h"
#include "launcher/message_box.h"
#include "launcher/mirror_list.h"
#include "launcher/network_monitor.h"
#include "launcher/publication_trust.h"
#include "launcher/rate_floor.h"
#include "launcher/versions.h"
#include "script/hotfix/init.h"

namespace rovane::launcher {

namespace {

using base::Debug;

// The first line of a text (a dialog shows that much of a long reason).
std::string FirstLine(const std::string& text) {
    // Without a line break, find gives npos and substr returns the whole text.
    return text.substr(0, text.find('\n'));
}

}  // namespace

// A listener that is an engine object is followed through a weak handle and reads as null once it
// is gone or marked destroyed. Any other listener is returned as it stands, so its owner must call
// SetListener(nullptr) before it dies.
launcher::IUpdater* Updater::listener() const {
    if (_listenerIsObject && _listenerObject.expired()) return nullptr;
    if (_listenerIsObject) {
        auto object = _listenerObject.lock();
        if (!object || object->IsDestroyed()) return nullptr;
    }
    return _listener;
}

void Updater::SetListener(launcher::IUpdater* listener) {
    _listener = listener;
    _listenerObject.reset();
    _listenerIsObject = false;
    // The cast gives null for a null listener too, so passing null simply clears the old one.
    if (auto* object = dynamic_cast<engine::Object*>(listener)) {
        _listenerObject = object->weak_from_this();
        _listenerIsObject = true;
    }
}

const std::vector<formats::VFile>& Updater::versions() const {
    // Lets the method return a reference while no list is loaded. Callers must not keep the
    // reference across OnClear, which resets _versions.
    static const std::vector<formats::VFile> none;
    return _versions ? *_versions : none;
}

void Updater::OnStart() {
    if (auto* target = listener()) target->OnStart();
}

void Updater::OnMessage(const std::string& msg) {
    Debug::Log("OnMessage:" + msg);
    if (auto* target = listener()) target->OnMessage(msg);
}

void Updater::OnProgress(float progress) {
    if (auto* target = listener()) target->OnProgress(progress);
}

void Updater::OnVersion(const std::string& ver) {
    if (auto* target = listener()) target->OnVersion(ver);
}

void Updater::Awake() {
    auto& application = engine::Application::Current();
    application.screenOrientation = engine::ScreenOrientation::LandscapeLeft;
    // Init is switched off before the check begins, and its object is kept through later scene
    // loads.
    if (auto* init = engine::FindObjectOfType<script::Init>()) {
        init->SetEnabled(false);
        init->sceneObject()->DontDestroyOnLoad();
    }
}

Updater::Updater() = default;
Updater::~Updater() = default;

void Updater::Start() {
    if (baseURL.empty() || baseURL.back() != '/') baseURL += "/";
    std::vector<std::string> mirrors = MirrorList::Split(baseURL);
    // Fewer than two entries means a plain address, which is used whole with its closing slash.
    if (mirrors.size() < 2) mirrors = {baseURL};
    _mirrors = std::make_shared<MirrorList>(
        std::move(mirrors), [] { return static_cast<double>(engine::Time::realtimeSinceStartup()); });
    _downloader = sceneObject()->GetComponent<Downloader>();
    if (auto* downloader = _downloader.Get()) {
        // These callbacks hold a bare `this`, which is why OnDestroy has to take them back.
        downloader->onUpdate = [this](int64_t position, int64_t size, float speed) {
            OnUpdate(position, size, speed);
        };
        downloader->onFinished = [this] { OnComplete(); };
        downloader->onTrouble = [this](const DownloadTrouble& trouble) { OnDownloadTrouble(trouble); };
        downloader->onRefused = [this](const Download& download) { OnRefused(download); };
    }
    _monitor = sceneObject()->GetComponent<NetworkMonitor>();
    if (auto* monitor = _monitor.Get()) monitor->SetListener(this);
    auto& application = engine::Application::Current();
    _savePath = base::Format("{0}/DLC/", application.persistentDataPath);
    _platform = GetPlatformForBundles(application.platform);
    _step = Step::Wait;
    if (!trustedKey.empty()) {
        try {
            _trust = std::make_unique<PublicationTrust>(
                formats::TrustedKey::FromPem(trustedKey),
                base::Format("{0}/{1}", application.persistentDataPath, PublicationTrust::HIGHEST_FILE));
        } catch (const std::exception& error) {
            // Fail closed: nothing is installed under a key that cannot be used.
            _trustProblem = error.what();
            Debug::LogError("The trusted key cannot be used: " + _trustProblem);
        }
    }
    _launcherScene = sceneObject()->scene() != nullptr ? sceneObject()->scene()->name() : std::string();
    if (recovery) {
        _recovery = std::make_shared<ContentRecovery>(_savePath);
        // Interrupted recovery work is taken up before the loader is pointed at the folder and
        // before the check reads it. A failure is logged and the start goes on.
        try {
            base::CreateDirectories(_savePath);
            _recovery->ResumeInterrupted();
        } catch (const std::exception& error) {
            Debug::LogException(error);
        }
        if (auto notice = ContentRecovery::TakeNotice()) {
            // Kept as text because Start cannot wait for a dialog; Checking shows it as its first
            // act.
            _restoreNotice = base::Format(
                "Version {0} could not start: {1}. The previous content, version {2}, is played again.",
                notice->failedVersion, FirstLine(notice->reason), notice->restoredVersion);
        }
    }
    auto& loader = assets::Assets::Loader();
    // The loader is set up before StartUpdate, which in development mode goes straight to loading
    // the game scene.
    loader.updatePath = _savePath;
    // Bundles live inside the data file: the loader must look there too.
    InstallVersionsBundleSource(loader);
    StartUpdate();
}

void Updater::OnDestroy() {
    // The downloader may outlive this behaviour (it can be destroyed alone):
    // its callbacks must not reach a controller that is gone.
    if (auto* downloader = _downloader.Get()) {
        downloader->onUpdate = nullptr;
        downloader->onFinished = nullptr;
        downloader->onTrouble = nullptr;
        downloader->onRefused = nullptr;
    }
    MessageBox::Dispose();
}

// The editor and the player of one system share a name; a platform not listed gives an empty
// string.
std::string Updater::GetPlatformForBundles(engine::RuntimePlatform platform) {
    using engine::RuntimePlatform;
    switch (platform) {
        case RuntimePlatform::OSXEditor:
        case RuntimePlatform::OSXPlayer:
            return "OSX";
        case RuntimePlatform::WindowsPlayer:
        case RuntimePlatform::WindowsEditor:
            return "Windows";
        case RuntimePlatform::IPhonePlayer:
            return "iOS";
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::WebGLPlayer:
            return "WebGL";
        default:
            return "";
    }
}

std::string Updater::GetBasePath() {
    auto& application = engine::Application::Current();
    const std::string& path = application.streamingAssetsPath;
    switch (application.platform) {
        case engine::RuntimePlatform::Android:
            // On a device the folder is already a URL into the package; a
            // plain folder (an Android platform chosen on a desktop) is not.
            if (path.find("://") != std::string::npos) return path + "/";
            return "file://" + path + "/";
        case engine::RuntimePlatform::WindowsPlayer:
        case engine::RuntimePlatform::WindowsEditor:
            return "file:///" + path + "/";
        default:
            return "file://" + path + "/";
    }
}

void Updater::StartUpdate() {
    OnStart();
    // Two checks at once would both advance _step. The new one goes on from the value the old one
    // left.
    if (_checking.IsRunning()) StopCoroutine(_checking);
    if (development) {
        // The content project's own files are played: there is nothing to
        // compare with or fetch from a server.
        Debug::Log("Development mode: the project's files, no update check");
        StartCoroutine(LoadGameScene());
        return;
    }
    // The handler given here only logs and leaves _step alone, so a later StartUpdate tries the
    // same step again.
    auto check = std::make_shared<CatchableEnumerator>(Checking().Share(), [this] { CoroutingCatch(); });
    _checking = StartCoroutine(std::static_pointer_cast<engine::IEnumerator>(check));
}

void Updater::CoroutingCatch() {
    Debug::LogError("Catched!");
}

void Updater::Quit() {
    // Application::Quit() returns to its caller, so the flag is what tells Checking, after
    // UpdateCopy, not to go on to the next step.
    _quit = true;
    Debug::Log("Quit");
    engine::Application::Current().Quit();
}

// Each `if` tests _step anew, so a single pass can run from Wait through to Download, while a
// restarted one skips the steps already done. The moves to Coping and to Prepared are not made
// here but left to the nested routines; when one of them leaves _step unchanged, no later branch
// matches and the check ends quietly.
engine::Routine Updater::Checking() {
    Debug::Log("Checking:   _step: " + StepName(_step));
    base::CreateDirectories(_savePath);
    if (!_restoreNotice.empty()) {
        // The content that did not start was put away: say so before anything else.
        auto box = MessageBox::Show("Notice", std::exchange(_restoreNotice, std::string()), "OK", "EXIT");
        co_yield box;
        if (!box->isOk()) {
            Quit();
            co_return;
        }
    }
    if (_step == Step::Wait) {
        // Whatever value was set before, a check that starts from Wait turns this on, and
        // OnComplete then merges the downloads.
        enableVFS = true;
        _step = Step::Copy;
    }
    if (_step == Step::Copy) co_yield RequestCopy();
    if (_step == Step::Coping) {
        std::vector<formats::VFile> records = Versions::LoadVersions(_savePath + "ver.tmp", false);
        co_yield UpdateCopy(std::move(records), GetBasePath());
        if (_quit) co_return;
        // Moved on only after the copy has ended: a check stopped during it starts at Coping
        // again.
        _step = Step::Versions;
    }
    if (_step == Step::Versions) {
        Debug::Log("Enter Versions");
        co_yield RequestVersions();
        Debug::Log("Leave Versions");
    }
    Debug::Log("GoTo Prepared");
    if (_step == Step::Prepared) {
        Debug::Log("Begin Prepared");
        OnMessage("Checking the version information...  ");
        if (_repairing) OnMessage(REPAIRING_MESSAGE);
        // Changed records are queued before the downloader's size and records are looked at below.
        if (!_changed.empty()) co_yield QueueChanged();
        Downloader* downloader = _downloader.Get();
        // Queued records whose temporary files already hold everything count
        // nothing towards `size`; they still run, so that their files are
        // verified and moved into place (or fetched again) before completion.
        if (downloader != nullptr && (downloader->size > 0 || !downloader->records().empty())) {
            if (auto shortage = SpaceShortage(false)) {
                // _step is still Prepared here, so a retry comes back to this point and measures
                // the space again.
                co_yield AskRetryOrExit("Notice", *shortage, &Updater::StartUpdate);
                co_return;
            }
            downloader->StartDownload();
            // From here on Resume() restarts the downloader instead of the check.
            _step = Step::Download;
        } else {
            OnComplete();
        }
    }
}

// Entered from the downloader's onFinished, or directly from Checking when nothing is queued. A
// true result from ApplyPatches or MergeDownloads ends the call before the temporary files are
// removed and the game scene is started.
void Updater::OnComplete() {
    Debug::Log("OnComplete");
    // A patch that cannot be used brings its whole file first.
    if (ApplyPatches()) return;
    // Set after ApplyPatches, so that while whole files are still being fetched in place of
    // patches, focus and network events can go on pausing and resuming the transfers.
    _completing = true;
    if (_pending) {
        try {
            CommitPending();
        } catch (const std::exception& exception) {
            Debug::LogException(exception);
        }
    }
    if (enableVFS && MergeDownloads()) return;
    // The copy of the shipped record served this run's comparisons only,
    // the patches theirs.
    base::RemoveAll(_savePath + "ver.tmp");
    base::RemoveAll(_savePath + PatchDownloads::FOLDER);
    OnProgress(1.0f);
    OnMessage("Update complete");
    // Read again from the save folder, after the commit and the merge, so that the label shows
    // what is there now. A version of 0 or less leaves the label as it was.
    const int32_t version = Versions::LoadVersion(_savePath + std::string(Versions::Filename));
    if (version > 0) {
        OnVersion("Version: v" + engine::Application::Current().version + "res" + std::to_string(version));
    }
    StartCoroutine(LoadGameScene());
}

// In Download the records are already queued, so just the transfers start again. At any other step
// the check is run anew and finds its place by _step.
void Updater::Resume() {
    if (_step == Step::Download) {
        if (auto* downloader = _downloader.Get()) downloader->Restart();
    } else {
        StartUpdate();
    }
}

void Updater::OnApplicationFocus(bool hasFocus) {
    // Once completion has begun the check must not run again.
    if (_reachabilityChanged || _step == Step::Wait || _completing) return;
    if (hasFocus) {
        // Old dialogs are closed first, so that one opened by the resumed check is not closed with
        // them.
        MessageBox::CloseAll();
        Resume();
    } else if (_step == Step::Download) {
        if (auto* downloader = _downloader.Get()) downloader->Stop();
    }
}

void Updater::OnReachablityChanged(engine::InternetReachability reachability) {
    Debug::Log("== Enter OnReachablityChanged ==");
    if (_step == Step::Wait || _completing) return;
    // Makes OnApplicationFocus stand back. When the network is gone it stays set until the player
    // chooses "sure" or the data is cleared, so returning to the app does not resume by itself.
    _reachabilityChanged = true;
    if (_step == Step::Download) {
        if (auto* downloader = _downloader.Get()) downloader->Stop();
    }
    if (reachability != engine::InternetReachability::NotReachable) {
        Debug::Log("== OnReachablityChanged to start ==");
        Resume();
        _reachabilityChanged = false;
        MessageBox::CloseAll();
        return;
    }
    AskRetryOrExit("Notice",
                   "Unable to find network, please make sure the phone is connected to the Internet",
                   &Updater::ResumeAfterNetworkLoss, "sure", "exit");
}

void Updater::ResumeAfterNetworkLoss() {
    Resume();
    // Hands pausing and resuming back to OnApplicationFocus.
    _reachabilityChanged = false;
}

void Updater::Clear() {
    // Cancelling carries a null action, so nothing changes without the confirmation.
    OnAnswer(
        *MessageBox::Show("Notice", "Clear all the downloaded data, please Confirm！", "Clear", "Cancel"),
        &Updater::OnClear, nullptr);
}

void Updater::OnAnswer(MessageBox& box, void (Updater::*onOk)(), void (Updater::*onNo)()) {
    // The dialog may outlive the controller (the pools are process-wide).
    engine::Ref<Updater> self(this);
    box.onComplete = [self, onOk, onNo](EventId id) {
        Updater* updater = self.Get();
        // Events other than Ok and No select no action.
        auto action = id == EventId::Ok ? onOk : id == EventId::No ? onNo : nullptr;
        if (updater != nullptr && action != nullptr) (updater->*action)();
    };
}

// The answer acts through onComplete whether or not the caller uses the box. It is returned so
// that a routine can wait on it, as Checking does; OnReachablityChanged, which is no routine,
// ignores it.
std::shared_ptr<MessageBox> Updater::AskRetryOrExit(std::string title, std::string message,
                                                    void (Updater::*retry)(), std::string retryLabel,
                                                    std::string exitLabel) {
    auto box =
        MessageBox::Show(std::move(title), std::move(message), std::move(retryLabel), std::move(exitLabel));
    OnAnswer(*box, retry, &Updater::Quit);
    return box;
}

// Puts the controller back to where it was before its first check: the lists, patches, pending
// statement and counters are dropped along with the files they describe. It starts no new check
// itself.
void Updater::OnClear() {
    OnMessage("Data Clear Completed");
    OnProgress(0.0f);
    _versions.reset();
    if (auto* downloader = _downloader.Get()) downloader->Clear();
    _patches.Clear();
    _changed.clear();
    _changedList.reset();
    // At Wait, focus and network events are ignored, and the next StartUpdate goes through all the
    // steps.
    _step = Step::Wait;
    _reachabilityChanged = false;
    _completing = false;
    // What waited goes with the save folder.
    _pending = false;
    _statement.reset();
    _statementText.clear();
    _merged = 0;
    _unstagedBefore = 0;
    _rebuild = false;
    assets::Assets::Clear();
    if (auto* target = listener()) target->OnClear();
    // The disk described the data file that is about to go.
    Versions::Disk().Clear();
    // Removed last, after the downloader, the assets and the disk have been cleared. Checking
    // creates the folder again.
    if (base::DirectoryExists(_savePath)) base::RemoveAll(_savePath);
}

}  // namespace rovane::launcher
