// Register helper: the value-type binders of the engine's vectors and quaternion. Scripts use the API's own C# arithmetic for them until the binders come; until then it registers none.
// Main thread; see IRegisterHelper for the pattern.
#pragma once

#include "hotfix/i_register_helper.h"

namespace Rovane::Helper {

class RegisterValueTypeBinderHelper : public RegisterHelper<RegisterValueTypeBinderHelper> {
public:
    void Register(script::Domain& appdomain) override { (void)appdomain; }
};

}  // namespace Rovane::Helper
