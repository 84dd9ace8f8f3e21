/*
 * Decides once whether the game started, from the running scene's error and the outcome of the
 * last script load. Poll() answers false while there is nothing to judge, then stores either the
 * start or a failure text and keeps that answer. Reason() turns the stage at which the load
 * stopped into that text.
 */
#include "shell/startup_watch.h"

#include "assets/assets.h"
#include "base/format.h"
#include "script/hotfix/dll_mgr.h"
#include "script/hotfix/init.h"

namespace rovane::shell {

namespace {

// Poll() calls this only for stages other than NotLoaded and Started; those two are listed so that
// the switch names them, and they fall through to the plain reason.
std::string Reason(const script::Init::LoadOutcome& outcome) {
    switch (outcome.stage) {
        case script::Init::LoadStage::AssemblyMissing:
            return "the game assembly could not be loaded: " + outcome.reason;
        case script::Init::LoadStage::DecryptFailed:
            // The decryption's own error lines are in the log above.
            return base::Format(
                "the game assembly could not be decrypted: the key is not the one it was built with "
                "(give the project's key with --key-file F or --project DIR, or set {0})",
                script::DLLMgr::KEY_VARIABLE);
        case script::Init::LoadStage::AssemblyRejected:
            return "the script runtime refused the game assembly: " + outcome.reason;
        case script::Init::LoadStage::SetupFailed:
            return "the script runtime set-up failed: " + outcome.reason;
        case script::Init::LoadStage::EntryMissing:
            return outcome.reason;
        case script::Init::LoadStage::EntryThrew:
            return base::Format("the game's entry {0}.{1} threw {2}", script::Init::ENTRY_TYPE,
                                script::Init::ENTRY_METHOD, outcome.reason);
        case script::Init::LoadStage::NotLoaded:
        case script::Init::LoadStage::Started:
            break;
    }
    return outcome.reason;
}

}  // namespace

bool StartupWatch::Poll() {
    // A decision is final: later polls return here and look at nothing.
    if (_started || _failure) return true;
    // The launcher calls Load() when the game scene request has finished,
    // whether or not the scene loaded.
    if (script::Init::Instance.Get() == nullptr) return false;
    // Checked before the load outcome, so a scene that failed is named as the cause even if the
    // scripts also report a stage.
    const auto& scene = assets::Assets::Loader().runningScene();
    if (scene && scene->IsDone() && !scene->error.empty()) {
        _failure = base::Format("the game scene {0} could not be loaded: {1}", scene->url, scene->error);
        return true;
    }
    const script::Init::LoadOutcome& outcome = script::Init::lastLoad;
    // The start-up exists but has not finished its load, so a later frame decides.
    if (outcome.stage == script::Init::LoadStage::NotLoaded) return false;
    if (outcome.stage == script::Init::LoadStage::Started) {
        _started = true;
    } else {
        _failure = Reason(outcome);
    }
    return true;
}

}  // namespace rovane::shell
