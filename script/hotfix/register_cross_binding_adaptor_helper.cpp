#include "script/hotfix/register_cross_binding_adaptor_helper.h"

#include <memory>

#include "script/hotfix/behaviour_adapter.h"
#include "script/hotfix/example_api_adapter.h"
#include "script/hotfix/exception_adapter.h"
#include "script/hotfix/extensible_message_adapter.h"
#include "script/hotfix/i_async_state_machine_class_inheritance_adaptor.h"
#include "script/hotfix/iterator_adapter.h"

namespace rovane::script {

void RegisterCrossBindingAdaptorHelper::Register(script::Domain& appdomain) {
    appdomain.RegisterCrossBindingAdaptor(std::make_shared<BehaviourAdapter>());
    appdomain.RegisterCrossBindingAdaptor(std::make_shared<IteratorAdapter>());
    appdomain.RegisterCrossBindingAdaptor(std::make_shared<IAsyncStateMachineClassInheritanceAdaptor>());
    appdomain.RegisterCrossBindingAdaptor(std::make_shared<ExceptionAdapter>());
    appdomain.RegisterCrossBindingAdaptor(std::make_shared<ExtensibleMessageAdapter>());
    appdomain.RegisterCrossBindingAdaptor(std::make_shared<script::ProjectAdapter::ExampleAPIAdapter>());
    IAsyncStateMachineClassInheritanceAdaptor::InstallMainThreadContext(appdomain);
}

}  // namespace rovane::script
