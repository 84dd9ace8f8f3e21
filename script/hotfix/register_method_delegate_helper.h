// Register helper: the method delegate signatures (script methods without a
// result) that the game's callbacks need, and one function signature (a
// predicate over script instances): asset completions, engine objects and
// their lists, plain values, scene objects, UI elements and transforms. A
// repeated row adds nothing. Last, one signature more than its table: an
// Action of a JSON data node, so that the convertor of that action can take
// effect (the runtime wraps no method without its signature).
// Main thread; see IRegisterHelper for the pattern.
#pragma once

#include "script/hotfix/i_register_helper.h"

namespace rovane::script {

class RegisterMethodDelegateHelper : public RegisterHelper<RegisterMethodDelegateHelper> {
  public:
    void Register(script::Domain& appdomain) override;
};

}  // namespace rovane::script
