/*
 * Starts the loaded game and settles what follows: commit, repair or fall back. StartLoadedGame()
 * runs Init and reads the outcome from the static Init::lastLoad or an exception. Repair is tried
 * first, as damaged records say nothing against the content itself; otherwise the kept content is
 * restored. Both ways back reset the same static state (lastLoad, Inited, assets, disk) before
 * they load the launcher scene, so that the next start does not see the failed one.
 */
#include "launcher/game_hand_over.h"

#include <exception>
#include <utility>
#include <vector>

#include "assets/assets.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "launcher/content_recovery.h"
#include "launcher/data_file_repair.h"
#include "launcher/updater.h"
#include "launcher/vdisk.h"
#include "launcher/versions.h"
#include "script/hotfix/init.h"

namespace rovane::launcher {

using base::Debug;

void GameHandOver::StartLoadedGame(const std::shared_ptr<ContentRecovery>& recovery,
                                   const std::string& launcherScene) {
    auto* init = engine::FindObjectOfType<script::Init>();
    if (!recovery) {
        // Without recovery an exception from Load() goes straight to the caller, and no repair is
        // tried.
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
            // With no kept content there is nothing to go back to, so the caller gets the
            // exception.
            if (!recovery->HasPrevious()) throw;
            why = base::ExceptionText(error);
        }
        // Also checked after a caught exception: lastLoad then still tells at which stage the
        // start ended, and its reason replaces the exception's text.
        if (script::Init::lastLoad.stage != script::Init::LoadStage::Started) {
            // Damage is repaired before the content counts as failed.
            if (RepairAfterFailedStart(launcherScene)) return;
            if (!script::Init::lastLoad.reason.empty()) why = script::Init::lastLoad.reason;
            if (why.empty()) why = "the game did not start";
        }
    }
    if (why.empty()) {
        recovery->Commit();
        return;
    }
    BackToPrevious(*recovery, launcherScene, why);
}

void GameHandOver::BackToPrevious(ContentRecovery& recovery, const std::string& launcherScene,
                                  const std::string& why) {
    if (!recovery.HasPrevious()) return;
    Debug::LogError("The new content did not start: " + why);
    ContentRecovery::Notice notice;
    try {
        // When restoring throws, nothing has been posted or reset yet, and the launcher scene is
        // not loaded.
        notice = recovery.Restore(why);
    } catch (const std::exception& error) {
        Debug::LogException(error);
        return;
    }
    Debug::LogWarning(base::Format("Back to version {0}: version {1} did not start", notice.restoredVersion,
                                   notice.failedVersion));
    // Moved away only here, since the log line above still reads its versions.
    ContentRecovery::PostNotice(std::move(notice));
    // The hand-over starts again with the kept content.
    script::Init::lastLoad = {};
    script::Init::Inited = false;
    assets::Assets::Clear();
    Versions::Disk().Clear();
    if (auto* engine = engine::Engine::Current()) {
        engine->input().screenKeys = true;  // the launcher's screen takes keys again
        engine->sceneManager().LoadScene(launcherScene);
    }
}

// Only failures to read the game count: a scene load that finished with an error, or one of three
// assembly stages. With any other stage the caller goes on to treat the content as failed.
bool GameHandOver::RepairAfterFailedStart(const std::string& launcherScene) {
    const auto stage = script::Init::lastLoad.stage;
    const auto& scene = assets::Assets::Loader().runningScene();
    const bool sceneFailed = scene && scene->IsDone() && !scene->error.empty();
    if (!sceneFailed && stage != script::Init::LoadStage::AssemblyMissing &&
        stage != script::Init::LoadStage::DecryptFailed && stage != script::Init::LoadStage::AssemblyRejected)
        return false;
    const VDisk& disk = Versions::Disk();
    auto* engine = engine::Engine::Current();
    // The limit on repairs ends the cycle of launcher, repair and failed start when the records
    // keep coming back damaged.
    if (engine == nullptr || launcherScene.empty() || !disk.Exists() ||
        DataFileRepair::Made() >= Updater::MAX_REPAIRS)
        return false;
    std::vector<formats::VFile> damaged = DataFileRepair::DamagedRecords(disk);
    if (damaged.empty()) return false;
    // Logged before the resets below, which empty lastLoad.reason.
    Debug::LogWarning("The game could not be read from the data file (" +
                      (sceneFailed ? scene->error : script::Init::lastLoad.reason) +
                      "); its damaged records are fetched again");
    // Handed over statically because the controller that will use it exists only after the scene
    // load; `damaged` is a list of its own, so clearing the disk does not empty it.
    Updater::RepairAtNextCheck(std::move(damaged));
    script::Init::lastLoad = {};
    script::Init::Inited = false;
    assets::Assets::Clear();
    Versions::Disk().Clear();
    engine->sceneManager().LoadScene(launcherScene);
    return true;
}

}  // namespace rovane::launcher
