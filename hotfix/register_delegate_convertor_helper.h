// Register helper: the delegate convertors from wrapped script delegates to the engine's and the class library's delegate types. The game's list comes later; the set-up's own convertors are registered by ScriptRuntimeSetup.
// Main thread; see IRegisterHelper for the pattern.
#pragma once

#include "hotfix/i_register_helper.h"

namespace Rovane::Helper {

class RegisterDelegateConvertorHelper : public RegisterHelper<RegisterDelegateConvertorHelper> {
public:
    void Register(script::Domain& appdomain) override { (void)appdomain; }
};

}  // namespace Rovane::Helper
