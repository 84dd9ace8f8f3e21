// Register helper: the cross-binding adaptors through which script classes derive from native ones (behaviours and the engine's interfaces). The adaptor types come with the class-binding work; until then it registers none.
// Main thread; see IRegisterHelper for the pattern.
#pragma once

#include "hotfix/i_register_helper.h"

namespace Rovane::Helper {

class RegisterCrossBindingAdaptorHelper : public RegisterHelper<RegisterCrossBindingAdaptorHelper> {
public:
    void Register(script::Domain& appdomain) override { (void)appdomain; }
};

}  // namespace Rovane::Helper
