// Register helper: the function delegate signatures (script methods with a result) that the game's callbacks need. The game's list comes later; the set-up's own signatures are registered by ScriptRuntimeSetup.
// Main thread; see IRegisterHelper for the pattern.
#pragma once

#include "hotfix/i_register_helper.h"

namespace Rovane::Helper {

class RegisterFunctionDelegateHelper : public RegisterHelper<RegisterFunctionDelegateHelper> {
public:
    void Register(script::Domain& appdomain) override { (void)appdomain; }
};

}  // namespace Rovane::Helper
