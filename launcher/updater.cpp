#include "launcher/updater.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <deque>
#include <unordered_set>

#include "assets/assets.h"
#include "base/concat.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/application.h"
#include "engine/download_handler_file.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "engine/scene_object.h"
#include "engine/web_request.h"
#include "hotfix/init.h"
#include "launcher/bundle_source.h"
#include "launcher/catchable_enumerator.h"
#include "launcher/content_check.h"
#include "launcher/content_recovery.h"
#include "launcher/downloader.h"
#include "launcher/file_fetch.h"
#include "launcher/message_box.h"
#include "launcher/mirror_list.h"
#include "launcher/network_monitor.h"
#include "launcher/publication_trust.h"
#include "launcher/rate_floor.h"
#include "launcher/record_index.h"
#include "launcher/record_paths.h"
#include "launcher/trusted_key.h"
#include "launcher/utility.h"
#include "launcher/version_file.h"
#include "launcher/versions.h"

namespace Rovane::Core {

namespace {

using base::Debug;

constexpr const char* SEARCH_PATHS[] = {
    "Assets/HotUpdateResources/Controller",
    "Assets/HotUpdateResources/Dll",
    "Assets/HotUpdateResources/Material",
    "Assets/HotUpdateResources/Other",
    "Assets/HotUpdateResources/Prefab",
    "Assets/HotUpdateResources/Scene",
    "Assets/HotUpdateResources/ScriptableObject",
    "Assets/HotUpdateResources/TextAsset",
    "Assets/HotUpdateResources/UI",
};


std::optional<int64_t> FileSystemFreeSpace(const std::string& folder) {
    struct statvfs status {};
    if (::statvfs(folder.c_str(), &status) != 0) return std::nullopt;
    return static_cast<int64_t>(status.f_bavail) * static_cast<int64_t>(status.f_frsize);
}

// While the launcher waits on loads that go on in frames of their own (the
// asset loader's, the scene's), at most this many frames in a row come at
// once; later ones are paced again.
constexpr int EAGER_FRAMES = 16;

// The launcher's next step needs nothing but the next frame: it comes at once
// instead of at its deadline.
void NextFrameNow() {
    if (auto* engine = engine::Engine::Current()) engine->RequestFrame();
}

// The first line of a text (a dialog shows that much of a long reason).
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The new content did not start: back to the kept content, and the launcher
// scene again, which tells the user and starts that content.
void BackToPrevious(ContentRecovery& recovery, const std::string& launcherScene, const std::string& why) {
    if (!recovery.HasPrevious()) return;
    Debug::LogError("The new content did not start: " + why);
    ContentRecovery::Notice notice;
    try {
        notice = recovery.Restore(why);
    } catch (const std::exception& error) {
        Debug::LogException(error);
        return;
    }
    Debug::LogWarning(base::Format("Back to version {0}: version {1} did not start", notice.restoredVersion,
                                   notice.failedVersion));
    ContentRecovery::PostNotice(std::move(notice));
    // The hand-over starts again with the kept content.
    Init::lastLoad = {};
    Init::Inited = false;
    assets::Assets::Clear();
    Versions::Disk().Clear();
    if (auto* engine = engine::Engine::Current()) {
        engine->input().screenKeys = true;  // the launcher's screen takes keys again
        engine->sceneManager().LoadScene(launcherScene);
    }
}

// The records of the loaded data file whose bytes are damaged (each logged);
// none when it cannot be read (logged as well).
std::vector<VFile> DamagedRecords(const VDisk& disk) {
    std::vector<VFile> damaged;
    try {
        for (auto& damage : disk.CheckRecords()) {
            Debug::LogWarning(base::Concat("The record '", damage.record.name, "' of ", disk.name,
                                           " is damaged (", damage.why, ")"));
            damaged.push_back(std::move(damage.record));
        }
    } catch (const std::exception& exception) {
        Debug::LogException(exception);
        damaged.clear();
    }
    return damaged;
}

// Records posted by RepairAtNextCheck, and how many such repairs this
// process made (a disk that keeps failing is not repaired for ever).
struct PendingRepair {
    std::vector<VFile> damaged;
    int made = 0;
};
PendingRepair& Pending() {
    static PendingRepair pending;
    return pending;
}

// The game scene or the game's assembly could not be read (a bundle did not
// open, the assembly's bytes do not decrypt or load): when the data file
// holds damaged records, the launcher scene is loaded again and its check
// fetches them.
bool RepairAfterFailedStart(const std::string& launcherScene) {
    const auto stage = Init::lastLoad.stage;
    const auto& scene = assets::Assets::Loader().runningScene();
    const bool sceneFailed = scene && scene->IsDone() && !scene->error.empty();
    if (!sceneFailed && stage != Init::LoadStage::AssemblyMissing &&
        stage != Init::LoadStage::DecryptFailed && stage != Init::LoadStage::AssemblyRejected)
        return false;
    const VDisk& disk = Versions::Disk();
    auto* engine = engine::Engine::Current();
    if (engine == nullptr || launcherScene.empty() || !disk.Exists() ||
        Pending().made >= Updater::MAX_REPAIRS)
        return false;
    std::vector<VFile> damaged = DamagedRecords(disk);
    if (damaged.empty()) return false;
    Debug::LogWarning("The game could not be read from the data file (" +
                      (sceneFailed ? scene->error : Init::lastLoad.reason) +
                      "); its damaged records are fetched again");
    Updater::RepairAtNextCheck(std::move(damaged));
    Init::lastLoad = {};
    Init::Inited = false;
    assets::Assets::Clear();
    Versions::Disk().Clear();
    engine->sceneManager().LoadScene(launcherScene);
    return true;
}

// Starts the game of the content just loaded. With recovery the content
// counts as working once the entry returned; otherwise the kept content comes back.
void StartLoadedGame(const std::shared_ptr<ContentRecovery>& recovery, const std::string& launcherScene) {
    auto* init = engine::FindObjectOfType<::Init>();
    if (!recovery) {
        if (init != nullptr) init->Load();
        if (init != nullptr) RepairAfterFailedStart(launcherScene);
        return;
    }
    std::string why;
    if (init == nullptr) {
        why = "the start-up behaviour Init is missing";
    } else {
        try {
            init->Load();
        } catch (const std::exception& error) {
            if (!recovery->HasPrevious()) throw;
            why = base::ExceptionText(error);
        }
        if (Init::lastLoad.stage != Init::LoadStage::Started) {
            // Damage is repaired before the content counts as failed.
            if (RepairAfterFailedStart(launcherScene)) return;
            if (!Init::lastLoad.reason.empty()) why = Init::lastLoad.reason;
            if (why.empty()) why = "the game did not start";
        }
    }
    if (why.empty()) {
        recovery->Commit();
        return;
    }
    BackToPrevious(*recovery, launcherScene, why);
}

bool IsCurrentLooseFile(const std::string& path, const VFile& record) {
    auto length = base::FileLength(path);
    if (!length || *length != record.len) return false;
    if (Versions::verifyBy != VerifyBy::Hash) return true;
    return Utility::VerifyCrc32Hash(Utility::GetFileCRC32Hash(path), record.hash);
}

}  // namespace

Interface::IUpdater* Updater::listener() const {
    if (_listenerIsObject && _listenerObject.expired()) return nullptr;
    if (_listenerIsObject) {
        auto object = _listenerObject.lock();
        if (!object || object->IsDestroyed()) return nullptr;
    }
    return _listener;
}

void Updater::SetListener(Interface::IUpdater* listener) {
    _listener = listener;
    _listenerObject.reset();
    _listenerIsObject = false;
    if (auto* object = dynamic_cast<engine::Object*>(listener)) {
        _listenerObject = object->weak_from_this();
        _listenerIsObject = true;
    }
}

const std::vector<VFile>& Updater::versions() const {
    static const std::vector<VFile> none;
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
    if (auto* init = engine::FindObjectOfType<::Init>()) {
        init->SetEnabled(false);
        init->sceneObject()->DontDestroyOnLoad();
    }
}

Updater::Updater() = default;
Updater::~Updater() = default;

void Updater::Start() {
    if (baseURL.empty() || baseURL.back() != '/') baseURL += "/";
    std::vector<std::string> mirrors = MirrorList::Split(baseURL);
    if (mirrors.size() < 2) mirrors = {baseURL};
    _mirrors = std::make_shared<MirrorList>(std::move(mirrors), [] { return static_cast<double>(engine::Time::realtimeSinceStartup()); });
    _downloader = sceneObject()->GetComponent<Downloader>();
    if (auto* downloader = _downloader.Get()) {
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
                TrustedKey::FromPem(trustedKey),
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
        try {
            base::CreateDirectories(_savePath);
            _recovery->ResumeInterrupted();
        } catch (const std::exception& error) {
            Debug::LogException(error);
        }
        if (auto notice = ContentRecovery::TakeNotice()) {
            _restoreNotice = base::Format(
                "Version {0} could not start: {1}. The previous content, version {2}, is played again.",
                notice->failedVersion, FirstLine(notice->reason), notice->restoredVersion);
        }
    }
    auto& loader = assets::Assets::Loader();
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
    if (_checking.IsRunning()) StopCoroutine(_checking);
    if (development) {
        // The content project's own files are played: there is nothing to
        // compare with or fetch from a server.
        Debug::Log("Development mode: the project's files, no update check");
        StartCoroutine(LoadGameScene());
        return;
    }
    auto check = std::make_shared<CatchableEnumerator>(Checking().Share(), [this] { CoroutingCatch(); });
    _checking = StartCoroutine(std::static_pointer_cast<engine::IEnumerator>(check));
}

void Updater::CoroutingCatch() {
    Debug::LogError("Catched!");
}

void Updater::Quit() {
    _quit = true;
    Debug::Log("Quit");
    engine::Application::Current().Quit();
}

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
        enableVFS = true;
        _step = Step::Copy;
    }
    if (_step == Step::Copy) co_yield RequestCopy();
    if (_step == Step::Coping) {
        std::vector<VFile> records = Versions::LoadVersions(_savePath + "ver.tmp", false);
        co_yield UpdateCopy(std::move(records), GetBasePath());
        if (_quit) co_return;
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
        if (!_changed.empty()) co_yield QueueChanged();
        Downloader* downloader = _downloader.Get();
        // Queued records whose temporary files already hold everything count
        // nothing towards `size`; they still run, so that their files are
        // verified and moved into place (or fetched again) before completion.
        if (downloader != nullptr && (downloader->size > 0 || !downloader->records().empty())) {
            if (auto shortage = SpaceShortage(false)) {
                co_yield AskRetryOrExit("Notice", *shortage, &Updater::StartUpdate);
                co_return;
            }
            downloader->StartDownload();
            _step = Step::Download;
        } else {
            OnComplete();
        }
    }
}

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
    if (error.empty() && (_trust || !_trustProblem.empty())) {
        co_yield CheckShippedPublication(&shippedTrusted);
        if (!shippedTrusted) {
            base::RemoveAll(_savePath + "ver.tmp");
            v2 = -1;
        }
    }
    Debug::Log(base::Format("V1 vs V2: {0} vs {1}", v1, v2));
    if (v2 >= v1) Debug::LogWarning(base::Format("Local version higher than Online: {0} {1}", v2, v1));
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

engine::Routine Updater::UpdateCopy(std::vector<VFile> versions, std::string basePath) {
    Debug::Log("UpdateCopy " + basePath);
    // Signed shipped files are checked as they are copied; one that fails its
    // check replaces nothing (the old file stays until the copy is good).
    const bool signedCopy = _shippedStatement.has_value();
    auto shippedDigest = [&](const std::string& name) {
        const SignedStatement::File* file = signedCopy ? _shippedStatement->Find(name) : nullptr;
        return file != nullptr ? file->sha256 : std::string();
    };
    std::string refusal;
    if (!versions.empty() && versions.front().name == Versions::Dataname) {
        const std::string destination = _savePath + std::string(Versions::Dataname);
        if (signedCopy) {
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
        for (size_t i = 0; i < count && refusal.empty(); ++i) {
            const std::string destination = _savePath + versions[i].name;
            if (!signedCopy) base::RemoveAll(destination);
            auto fetch = std::make_shared<FileFetch>(basePath + versions[i].name, destination,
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
    auto box = MessageBox::Show("Notice", "The files shipped with the app were not copied：" + refusal, "CONTINUE",
                                "EXIT");
    co_yield box;
    if (!box->isOk()) Quit();
}

engine::Routine Updater::CheckShippedPublication(bool* trusted) {
    *trusted = false;
    const std::string path = _savePath + "ver.sig.tmp";
    std::string fetchError;
    {
        auto fetch = std::make_shared<FileFetch>(GetBasePath() + SignedStatement::FILE_NAME, path);
        co_yield fetch->operation();
        fetchError = fetch->Finish();
    }
    std::optional<std::string> statement = fetchError.empty() ? base::ReadFile(path) : std::nullopt;
    base::RemoveAll(path);
    _shippedStatement.reset();
    _shippedStatementText.clear();
    try {
        if (!_trust) throw TrustError("the trusted key cannot be used: " + _trustProblem);
        _shippedStatement = _trust->CheckShipped(base::ReadFile(_savePath + "ver.tmp").value_or(""), statement);
        _shippedStatementText = *statement;
        *trusted = true;
    } catch (const TrustError& refusal) {
        Debug::LogError(std::string("The files shipped with the app are not used: ") + refusal.what());
    }
}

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
    std::string refusal;
    bool unreadable = false;
    size_t mirror = _mirrors->Choose(0);
    for (size_t attempt = 0; attempt < _mirrors->size(); ++attempt) {
        {
            // The record replaces the device's only once it reads as one.
            FileFetch::Options options = ServerFetchOptions(MAX_VERSIONS_BYTES);
            options.accept = [](const std::string& path) -> std::string {
                try {
                    for (const VFile& file : VersionFile::ReadFile(path).files)
                        detail::CheckRecordName(file.name, path);
                    return {};
                } catch (const std::exception& error) {
                    return base::Format("the server's version file cannot be read: {0}", base::ExceptionText(error));
                }
            };
            auto fetch = std::make_shared<FileFetch>(ServerUrl(mirror, std::string(Versions::Filename)), target,
                                                     std::move(options));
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
                Debug::LogError(base::Format("Refused the publication of {0}: {1}", _mirrors->BaseUrl(mirror), why));
                refusal = why;
                error = why;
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
    if (!error.empty() && !refusal.empty()) {
        DiscardPending();
        Refuse(refusal);
        co_return;
    }
    if (!error.empty() && unreadable) {
        DiscardPending();
        AskRetryOrExit("Notice", "Failed to load the version file. Procedure", &Updater::StartUpdate, "retry", "exit");
        Debug::Log("== End RequestVersions ==");
        co_return;
    }
    if (!error.empty()) {
        DiscardPending();
        co_yield AskRetryOrExit("Notice", base::Format("Failed to obtain the server version. Procedure：{0}", error),
                                &Updater::StartUpdate);
        co_return;
    }
    if (_recovery) {
        const std::string bytes = base::ReadFile(target).value_or("");
        if (_recovery->IsFailed(bytes)) {
            Debug::LogWarning(base::Format("Version {0} did not start on this device: it is not installed again until "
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
        AskRetryOrExit("Notice", "Failed to load the version file. Procedure", &Updater::StartUpdate, "retry", "exit");
    }
    Debug::Log("== End RequestVersions ==");
}

engine::Routine Updater::CheckServerPublication(size_t mirror, std::string* refusal) {
    refusal->clear();
    _statement.reset();
    _statementText.clear();
    if (!_trust) {
        *refusal = "the trusted key cannot be used: " + _trustProblem;
        co_return;
    }
    const std::string path = _savePath + SignedStatement::FILE_NAME + ".new";
    std::string fetchError;
    {
        auto fetch = std::make_shared<FileFetch>(ServerUrl(mirror, SignedStatement::FILE_NAME), path,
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
    } catch (const TrustError& error) {
        *refusal = error.what();
        if (!fetchError.empty()) *refusal += " (" + fetchError + ")";
    }
}

FileFetch::Options Updater::ServerFetchOptions(int64_t maxBytes) {
    FileFetch::Options options;
    Downloader* downloader = _downloader.Get();
    options.cap = downloader ? downloader->bandwidthCap() : nullptr;
    options.maxBytes = maxBytes;
    options.uncached = true;
    return options;
}

engine::Routine Updater::AwaitFetch(std::shared_ptr<FileFetch> fetch) {
    // A fetch as slow as a stalled download is given up like one, unless the
    // user's cap is what holds it down.
    Downloader* downloader = _downloader.Get();
    const double minimum = downloader ? downloader->minBytesPerSecond : RateFloor::MIN_BYTES_PER_SECOND;
    const double window = downloader ? downloader->slowTime : RateFloor::SLOW_TIME;
    const bool capped = downloader && downloader->maxBytesPerSecond > 0 &&
                        static_cast<double>(downloader->maxBytesPerSecond) < minimum;
    RateFloor floor(capped ? 0 : minimum, window);
    floor.Start(engine::Time::realtimeSinceStartup(), 0);
    while (!fetch->isDone()) {
        if (floor.TooSlow(engine::Time::realtimeSinceStartup(), fetch->received())) {
            fetch->Abandon(base::Format("The transfer is too slow: under {0} bytes per second for {1} seconds",
                                        minimum, window));
            break;
        }
        co_yield engine::NextFrame{};
    }
}

void Updater::Refuse(const std::string& why) {
    Debug::LogError("The update was refused: " + why);
    AskRetryOrExit("Notice", "The update was refused：" + why, &Updater::StartUpdate);
}

void Updater::OnRefused(const Download& download) {
    const std::string why = download.error;
    DiscardPending();
    // Nothing of the refused publication stays: what its downloads wrote
    // goes, and the check starts over (RETRY) from the server's record.
    if (auto* downloader = _downloader.Get()) {
        std::vector<std::string> written;
        for (const auto& record : downloader->records()) {
            written.push_back(downloader->SavePath(record));
            written.push_back(downloader->TempPath(record));
        }
        downloader->Clear();
        _patches.ForgetDownloads();
        _merged = 0;
        _unstagedBefore = 0;
        for (const std::string& path : written) base::RemoveAll(path);
    }
    _step = Step::Versions;
    Refuse(why);
}

std::string Updater::ServerVersionsPath() const {
    return _savePath + (Guarded() ? std::string(PENDING_VERSIONS) : std::string(Versions::Filename));
}

std::string Updater::ServerUrl(size_t mirror, const std::string& filename) const {
    return base::Concat(_mirrors->BaseUrl(mirror), ServerPath(filename));
}

std::string Updater::ServerPath(const std::string& filename) const {
    // A platform without a folder keeps its files in the base folder itself:
    // no empty segment (a "//" that not every server merges).
    return _platform.empty() ? filename : base::Concat(_platform, "/", filename);
}

void Updater::DiscardPending() {
    _pending = false;
    _statement.reset();
    _statementText.clear();
    if (Guarded()) base::RemoveAll(_savePath + PENDING_VERSIONS);
}

void Updater::CommitPending() {
    _pending = false;
    const std::string pending = _savePath + PENDING_VERSIONS;
    const std::string ver = _savePath + std::string(Versions::Filename);
    auto next = base::ReadFile(pending);
    if (!next) return;
    if (base::ReadFile(ver) == next) {
        base::RemoveAll(pending);
    } else {
        std::filesystem::rename(pending, ver);
        base::SyncFileAndFolder(ver);
    }
    if (_trust && _statement) _trust->Installed(_statement->version);
}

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

std::string Updater::SignedDigest(const std::string& name) const {
    const SignedStatement::File* file = _statement ? _statement->Find(name) : nullptr;
    return file != nullptr ? file->sha256 : std::string();
}

bool Updater::MustDownload(const VFile& item, const std::string& path, const SignedStatement* dataStatement) const {
    if (Versions::IsNew(path, item.len, item.hash)) return true;
    // Under a statement, a file is kept only when it has the signed digest.
    return _statement && _trust &&
           !_trust->Holds(*_statement, item, Versions::Disk(), dataStatement, path);
}

void Updater::RecordDataStatement(bool verified) {
    if (!_trust) return;
    const std::string path = _savePath + PublicationTrust::DATA_STATEMENT;
    if (!verified) {
        base::RemoveAll(path);
    } else if (_statement && _allJudged) {
        base::WriteFileAtomic(path, _statementText);
    }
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
                const std::vector<VFile> outside =
                    Versions::Disk().Salvage(dataPath, [](const VFile& record) -> std::optional<int64_t> {
                        const VFile* listed = Versions::UpdateData().find(record.name);
                        if (listed == nullptr || !Utility::VerifyCrc32Hash(listed->hash, record.hash))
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
    std::optional<SignedStatement> dataStatement;
    if (_statement && _trust) dataStatement = _trust->ReadStatement(_savePath + PublicationTrust::DATA_STATEMENT);
    // Records that the last start could not read from the data file come again.
    std::unordered_set<std::string> repair;
    for (const VFile& damaged : std::exchange(Pending().damaged, {})) repair.insert(damaged.name);
    _repairing = false;
    try {
        const std::vector<VFile>& records = versions();
        const size_t count = records.size();
        std::string path = _savePath;
        for (size_t i = 1; i < count; ++i) {
            const VFile& item = records[i];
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

std::string Updater::GetDownloadURL(const std::string& filename) const { return ServerUrl(0, filename); }

engine::Routine Updater::QueueChanged() {
    const std::vector<const VFile*> changed = std::exchange(_changed, {});
    const auto list = std::exchange(_changedList, {});
    co_yield FetchDeltas();
    try {
        for (const VFile* record : changed) {
            const VFile& item = *record;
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
    const SignedStatement::File* signedIndex = nullptr;
    if (_statement && _trust) {
        signedIndex = _statement->FindDelta(DeltaIndex::FILE_NAME);
        if (signedIndex == nullptr) co_return;
    }
    const std::string path = _savePath + DeltaIndex::FILE_NAME + ".new";
    FileFetch::Options options = ServerFetchOptions(signedIndex ? signedIndex->len : PatchDownloads::MAX_INDEX_BYTES);
    if (signedIndex) options.sha256 = signedIndex->sha256;
    std::string error;
    {
        auto fetch = std::make_shared<FileFetch>(ServerUrl(_versionsMirror, DeltaIndex::FILE_NAME), path,
                                                 std::move(options));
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
        auto index = DeltaIndex::ReadFile(path);
        if (index) {
            auto* init = engine::FindObjectOfType<::Init>();
            _patches.SetIndex(std::move(*index), signedIndex ? &*_statement : nullptr,
                              init != nullptr ? init->Key : std::string());
        }
    } catch (const std::exception& exception) {
        Debug::LogWarning("The server's patches are not used: " + base::ExceptionText(exception));
    }
    base::RemoveAll(path);
}

void Updater::AddPatchDownload(const VFile& item, const PatchChoice& choice) {
    Downloader* downloader = _downloader.Get();
    if (downloader == nullptr) return;
    const DeltaIndex::Patch& patch = choice.patch;
    const std::string savePath = _savePath + patch.path;
    // A patch fetched whole by a run that ended before applying it is
    // checked again as the download's file instead of coming again.
    if (base::FileLength(savePath) == patch.len) {
        std::error_code ignored;
        std::filesystem::rename(savePath, base::Concat(base::FolderPart(savePath), "/", patch.crc), ignored);
    }
    const bool mirrored = _mirrors->size() > 1;
    downloader->AddDownload(GetDownloadURL(patch.path), patch.path, savePath, patch.crc, patch.len, patch.sha256,
                            mirrored ? _mirrors : nullptr, mirrored ? ServerPath(patch.path) : std::string(),
                            true);
    _patches.Track(static_cast<int32_t>(downloader->records().size()) - 1, item, patch);
    Debug::Log(base::Format("Patch for {0}: {1} bytes instead of {2}", item.name, patch.len, item.len));
}

bool Updater::ApplyPatches() {
    Downloader* downloader = _downloader.Get();
    if (downloader == nullptr) return false;
    const std::vector<VFile> whole = _patches.ApplyFetched(
        *downloader, Versions::Disk(), _savePath,
        [this](const std::string& name) { return SignedDigest(name); });
    if (whole.empty()) return false;
    // (Packed in the place of their patches, from their save paths.)
    for (const VFile& item : whole) AddDownload(item, false);
    _completing = false;
    _step = Step::Download;
    downloader->StartDownload();
    return true;
}

void Updater::AddDownload(const VFile& item, bool stage) {
    if (auto* downloader = _downloader.Get()) {
        const bool mirrored = _mirrors->size() > 1;
        // A file that the merge packs needs no move into place of its own
        // (a rename costs about what creating the file does). Without a data
        // file to merge into, OnComplete moves it into place after all.
        const bool staged = stage && enableVFS && item.name != Versions::Dataname;
        downloader->AddDownload(GetDownloadURL(item.name), item.name, base::Concat(_savePath, item.name), item.hash,
                                item.len, SignedDigest(item.name), mirrored ? _mirrors : nullptr,
                                mirrored ? ServerPath(item.name) : std::string(), false, staged);
    }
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
        if (error) Debug::LogError(base::Concat("Could not move ", temporary, " to ", save, ": ", error.message()));
    }
}

void Updater::OnUpdate(int64_t progress, int64_t size, float speed) {
    OnMessage(base::Format("downloading...{0}/{1}, speed：{2}", Downloader::GetDisplaySize(progress),
                           Downloader::GetDisplaySize(size), Downloader::GetDisplaySpeed(speed)));
    // Nothing left to fetch (every temporary file complete) is all done.
    OnProgress(size > 0 ? std::clamp(static_cast<float>(progress) / static_cast<float>(size), 0.0f, 1.0f) : 1.0f);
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
        return base::Format("Not enough free space for the update: it needs {0}", Downloader::GetDisplaySize(needed));
    }
    return base::Format("Not enough free space for the update: it needs {0}, {1} is free",
                        Downloader::GetDisplaySize(needed), Downloader::GetDisplaySize(std::max<int64_t>(0, *free)));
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

std::vector<const VFile*> Updater::LeftoverLooseFiles(std::span<const VFile* const> queued) const {
    RecordIndex queuedNames;
    queuedNames.Rebuild(queued);
    std::vector<const VFile*> leftovers;
    const std::vector<VFile>& records = versions();
    for (size_t i = 1; i < records.size(); ++i) {
        const VFile& record = records[i];
        if (queuedNames.Find(queued, record.name) || !IsCurrentLooseFile(_savePath + record.name, record)) continue;
        leftovers.push_back(&record);
    }
    return leftovers;
}

void Updater::OnComplete() {
    Debug::Log("OnComplete");
    // A patch that cannot be used brings its whole file first.
    if (ApplyPatches()) return;
    _completing = true;
    if (_pending) {
        try {
            CommitPending();
        } catch (const std::exception& exception) {
            Debug::LogException(exception);
        }
    }
    if (enableVFS) {
        const std::string dataPath = _savePath + std::string(Versions::Dataname);
        bool merged = true;
        std::vector<VFile> damaged;
        const size_t firstUnmerged = _merged;
        bool packed = false;
        try {
            // The merge's records are the server's (or the patches') own
            // where they can be: 100,000 of them are not copied again.
            std::vector<const VFile*> newFiles;
            std::deque<VFile> unlisted;
            const VFileMap& server = Versions::UpdateData();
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
                    const VFile* record = _patches.Settled(static_cast<int32_t>(i), &patch);
                    // (A patch's own file is never packed, tracked or not.)
                    if (patch || records[i].droppable) {
                        if (record != nullptr && settled.insert(record->name).second) {
                            newFiles.push_back(record);
                            stagedRecord.push_back(0);
                        }
                        continue;
                    }
                    if (settled.contains(records[i].name())) continue;
                    const VFile* listed = server.find(records[i].name());
                    if (listed == nullptr || listed->hash != records[i].hash() || listed->len != records[i].len) {
                        VFile& file = unlisted.emplace_back();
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
                for (const VFile* leftover : LeftoverLooseFiles(newFiles)) newFiles.push_back(leftover);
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
        if (!damaged.empty() && StartRepair(damaged)) return;
        try {
            RecordDataStatement(merged);
        } catch (const std::exception& exception) {
            Debug::LogException(exception);
        }
    }
    // The copy of the shipped record served this run's comparisons only,
    // the patches theirs.
    base::RemoveAll(_savePath + "ver.tmp");
    base::RemoveAll(_savePath + PatchDownloads::FOLDER);
    OnProgress(1.0f);
    OnMessage("Update complete");
    const int32_t version = Versions::LoadVersion(_savePath + std::string(Versions::Filename));
    if (version > 0) {
        OnVersion("Version: v" + engine::Application::Current().version + "res" + std::to_string(version));
    }
    StartCoroutine(LoadGameScene());
}

void Updater::RepairAtNextCheck(std::vector<VFile> damaged) {
    PendingRepair& pending = Pending();
    ++pending.made;
    pending.damaged = std::move(damaged);
}

bool Updater::StartRepair(const std::vector<VFile>& damaged) {
    Downloader* downloader = _downloader.Get();
    if (downloader == nullptr || _repairs >= MAX_REPAIRS) return false;
    const VFileMap& server = Versions::UpdateData();
    size_t queued = 0;
    for (const VFile& record : damaged) {
        const VFile* listed = server.find(record.name);
        if (listed == nullptr) continue;
        Debug::LogWarning(base::Concat("Repairing ", record.name, ": it is fetched again"));
        AddDownload(*listed);
        ++queued;
    }
    if (queued == 0) return false;
    ++_repairs;
    OnMessage(REPAIRING_MESSAGE);
    _completing = false;
    _step = Step::Download;
    downloader->StartDownload();
    return true;
}

bool Updater::RepairAtStart() {
    const VDisk& disk = Versions::Disk();
    if (!enableVFS || !disk.Exists() || _repairs >= MAX_REPAIRS) return false;
    const std::vector<VFile> damaged = DamagedRecords(disk);
    return !damaged.empty() && StartRepair(damaged);
}

void Updater::RemoveShadowingLooseFiles() {
    const VDisk& disk = Versions::Disk();
    const std::vector<VFile>& records = versions();
    std::string path = _savePath;
    for (size_t i = 1; i < records.size(); ++i) {
        const VFile& record = records[i];
        path.resize(_savePath.size());
        path += record.name;
        // The lookup first: only a loose file that the data file holds the same
        // record for needs a look on the disk.
        const VFile* packed = disk.FindFile(path);
        if (!packed || packed->name != record.name || packed->len != record.len ||
            !Utility::VerifyCrc32Hash(packed->hash, record.hash) || !base::FileExists(path))
            continue;
        std::error_code ignored;
        if (std::filesystem::remove(path, ignored)) Debug::Log(base::Concat("Delete:", path));
    }
}

engine::Routine Updater::LoadGameScene() {
    OnMessage("Initializing");
    auto& loader = assets::Assets::Loader();
    loader.runtimeMode = !development;
    auto initialize = assets::Assets::Initialize();
    for (int eager = 0; !initialize->IsDone(); ++eager) {
        if (eager < EAGER_FRAMES) NextFrameNow();
        co_yield engine::NextFrame{};
    }
    if (initialize->error.empty()) {
        for (const char* path : SEARCH_PATHS) assets::Assets::AddSearchPath(path);
        initialize->Release();
        initialize.reset();
        OnProgress(0.0f);
        OnMessage("Loading the game scene");
        auto scene = assets::Assets::LoadSceneAsync(gameScene, false);
        if (!scene) {
            if (_recovery) BackToPrevious(*_recovery, _launcherScene, "the game scene " + gameScene + " is missing");
            co_return;
        }
        // The handler runs after this controller is gone with its scene.
        scene->AddCompleted([recovery = _recovery, launcherScene = _launcherScene](engine::AsyncOperation&) {
            StartLoadedGame(recovery, launcherScene);
            // The game's first frame follows the hand-over at once.
            NextFrameNow();
        });
        for (int eager = 0; !scene->IsDone(); ++eager) {
            OnProgress(scene->Progress());
            if (eager < EAGER_FRAMES) NextFrameNow();
            co_yield engine::NextFrame{};
        }
        co_return;
    }
    const std::string error = initialize->error;
    initialize->Release();
    initialize.reset();
    // The content may not have opened because the data file is damaged:
    // what is damaged is fetched again and the load starts over.
    if (RepairAtStart()) {
        Debug::LogWarning("The asset loader could not start (" + error + "); the data file is repaired");
        co_return;
    }
    if (_recovery && _recovery->HasPrevious()) {
        BackToPrevious(*_recovery, _launcherScene, "the asset loader could not start: " + error);
        co_return;
    }
    auto box = MessageBox::Show("Notice", "Initialization exception：" + error, "Confirm", "Cancel");
    co_yield box;
    Quit();
}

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
        MessageBox::CloseAll();
        Resume();
    } else if (_step == Step::Download) {
        if (auto* downloader = _downloader.Get()) downloader->Stop();
    }
}

void Updater::OnReachablityChanged(engine::InternetReachability reachability) {
    Debug::Log("== Enter OnReachablityChanged ==");
    if (_step == Step::Wait || _completing) return;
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
    AskRetryOrExit("Notice", "Unable to find network, please make sure the phone is connected to the Internet",
                   &Updater::ResumeAfterNetworkLoss, "sure", "exit");
}

void Updater::ResumeAfterNetworkLoss() {
    Resume();
    _reachabilityChanged = false;
}

void Updater::Clear() {
    OnAnswer(
        *MessageBox::Show("Notice", "Clear all the downloaded data, please Confirm！", "Clear", "Cancel"),
        &Updater::OnClear, nullptr);
}

void Updater::OnAnswer(MessageBox& box, void (Updater::*onOk)(), void (Updater::*onNo)()) {
    // The dialog may outlive the controller (the pools are process-wide).
    engine::Ref<Updater> self(this);
    box.onComplete = [self, onOk, onNo](EventId id) {
        Updater* updater = self.Get();
        auto action = id == EventId::Ok ? onOk : id == EventId::No ? onNo : nullptr;
        if (updater != nullptr && action != nullptr) (updater->*action)();
    };
}

std::shared_ptr<MessageBox> Updater::AskRetryOrExit(std::string title, std::string message, void (Updater::*retry)(),
                                                    std::string retryLabel, std::string exitLabel) {
    auto box = MessageBox::Show(std::move(title), std::move(message), std::move(retryLabel), std::move(exitLabel));
    OnAnswer(*box, retry, &Updater::Quit);
    return box;
}

void Updater::OnClear() {
    OnMessage("Data Clear Completed");
    OnProgress(0.0f);
    _versions.reset();
    if (auto* downloader = _downloader.Get()) downloader->Clear();
    _patches.Clear();
    _changed.clear();
    _changedList.reset();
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
    if (base::DirectoryExists(_savePath)) base::RemoveAll(_savePath);
}

}  // namespace Rovane::Core
