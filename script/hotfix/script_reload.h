// Reloads changed game scripts while the game plays: the new assembly goes
// into a new script domain, which the script runtime set-up configures and
// which becomes Init::appdomain (RunGame does not run again), and every live
// script behaviour on the scene objects is replaced by an instance of the new
// class of the same name, on the same adaptor component:
//   1. the old instance gets OnDisable (when it is enabled and awake) and its
//      stepped routines stop (only the new code starts routines again);
//   2. the new instance is made with its constructor (new fields get their
//      initial values), then the old one's fields are carried over by name
//      where the type still matches (script::FieldTransfer; references to
//      other replaced behaviours follow them);
//   3. the adaptor takes the new instance (no second Awake or Start), then
//      OnEnable runs when the behaviour is enabled and active, and OnReload()
//      when the new class defines it.
// A behaviour whose class the new assembly lacks keeps its old code. A failure
// of one behaviour's OnDisable, OnEnable or OnReload is logged and the others
// go on; an assembly that cannot be loaded or set up throws and changes
// nothing. Earlier domains live on (the runtime keeps them). Main thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rovane::script {

class ScriptReload {
  public:
    struct Outcome {
        int replaced = 0;                  // behaviours now running the new code
        std::vector<std::string> missing;  // classes of live behaviours the new assembly lacks
    };

    // Throws std::logic_error when no game has been loaded, ScriptException
    // when the image (or its symbols) cannot be loaded, and whatever the set-up
    // throws.
    static Outcome Reload(std::string_view image, std::optional<std::string_view> symbols);
};

}  // namespace rovane::script
