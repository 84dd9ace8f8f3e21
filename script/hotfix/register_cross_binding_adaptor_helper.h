// Register helper: the six cross-binding adaptors through which script classes
// derive from native ones, in this order: behaviours (BehaviourAdapter),
// iterators (IteratorAdapter), asynchronous state machines
// (IAsyncStateMachineClassInheritanceAdaptor, which also makes the main-thread
// synchronisation context current on the calling thread in the domain),
// exceptions (ExceptionAdapter), serialiser messages
// (ExtensibleMessageAdapter) and the sample class
// (rovane::script::ProjectAdapter::ExampleAPIAdapter). Main thread; see IRegisterHelper for
// the pattern.
#pragma once

#include "script/hotfix/i_register_helper.h"

namespace rovane::script {

class RegisterCrossBindingAdaptorHelper : public RegisterHelper<RegisterCrossBindingAdaptorHelper> {
  public:
    void Register(script::Domain& appdomain) override;
};

}  // namespace rovane::script
