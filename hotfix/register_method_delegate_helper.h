// Register helper: the method delegate signatures (script methods without a
// result) that the game's callbacks need. For now the one the set-up's own
// convertors rely on: (int, int), for the engine callback of two ints.
// Main thread; see IRegisterHelper for the pattern.
#pragma once

#include "hotfix/i_register_helper.h"

namespace Rovane::Helper {

class RegisterMethodDelegateHelper : public RegisterHelper<RegisterMethodDelegateHelper> {
public:
    void Register(script::Domain& appdomain) override {
        appdomain.Delegates().RegisterMethodDelegate({"System.Int32", "System.Int32"});
    }
};

}  // namespace Rovane::Helper
