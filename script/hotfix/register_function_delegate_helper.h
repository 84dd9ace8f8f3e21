// Register helper: the function delegate signatures (script methods with a
// result) that the game's callbacks need, and one method signature (the
// handler of a timer's elapse): asynchronous functions, predicates over
// engine objects and adaptors, value sources, texts of adaptors and instances.
// Main thread; see IRegisterHelper for the pattern.
#pragma once

#include "script/hotfix/i_register_helper.h"

namespace rovane::script {

class RegisterFunctionDelegateHelper : public RegisterHelper<RegisterFunctionDelegateHelper> {
  public:
    void Register(script::Domain& appdomain) override;
};

}  // namespace rovane::script
