// Register helper: the JSON mapper's importers and exporters for the protected value types. Those types come later; until then it registers none.
// Main thread; see IRegisterHelper for the pattern.
#pragma once

#include "hotfix/i_register_helper.h"

namespace Rovane::Helper {

class RegisterJsonHelper : public RegisterHelper<RegisterJsonHelper> {
public:
    void Register(script::Domain& appdomain) override { (void)appdomain; }
};

}  // namespace Rovane::Helper
