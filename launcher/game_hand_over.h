// GameHandOver: the last phase of an update, once the game scene has loaded.
// It starts the game through the start-up behaviour (Init). When the game
// cannot be read from the data file (a bundle that does not open, an
// assembly that does not decrypt or load) and the data file holds damaged
// records, the launcher scene is loaded again and its check fetches them.
// With recovery the content counts as working once the game's entry
// returned; when it does not start, the kept content comes back and the
// launcher scene is loaded again to say so.
//
// Static: the hand-over runs from the scene load's completion handler, after
// the update controller is gone with its scene; it keeps nothing itself.
// Main thread only.
#pragma once

#include <memory>
#include <string>

namespace rovane::launcher {

class ContentRecovery;

class GameHandOver {
  public:
    // Starts the game of the content just loaded (`recovery` may be null).
    static void StartLoadedGame(const std::shared_ptr<ContentRecovery>& recovery,
                                const std::string& launcherScene);
    // The new content did not start: back to the kept content, and the
    // launcher scene again, which tells the user and starts that content.
    static void BackToPrevious(ContentRecovery& recovery, const std::string& launcherScene,
                               const std::string& why);
    // When the game could not be read and the data file holds damaged
    // records: posts them for the next check and loads the launcher scene
    // again; false when there is nothing to repair.
    static bool RepairAfterFailedStart(const std::string& launcherScene);
};

}  // namespace rovane::launcher
