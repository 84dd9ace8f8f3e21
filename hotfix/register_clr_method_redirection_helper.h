// Register helper: method redirections that must not take the ordinary path.
// For now the six log calls (the engine's Debug.Log, LogWarning, LogError and
// the framework's Log.Print, PrintWarning, PrintError): each writes the
// message's text, a line feed and the script call stack as one log entry, at
// the call's level. Registered before the generated call bindings, so these win.
// Main thread; the handlers run on the calling script thread.
#pragma once

#include "hotfix/i_register_helper.h"

namespace Rovane::Helper {

class RegisterCLRMethodRedirectionHelper : public RegisterHelper<RegisterCLRMethodRedirectionHelper> {
public:
    void Register(script::Domain& appdomain) override;
};

}  // namespace Rovane::Helper
