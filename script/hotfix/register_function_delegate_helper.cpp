#include "script/hotfix/register_function_delegate_helper.h"

#include "script/hotfix/script_delegate_types.h"

namespace rovane::script {

void RegisterFunctionDelegateHelper::Register(script::Domain& appdomain) {
    using T = ScriptDelegateTypes;
    script::DelegateManager& delegates = appdomain.Delegates();
    const std::string INSTANCE = T::INSTANCE;
    delegates.RegisterFunctionDelegate({T::INSTANCE_TASK});
    delegates.RegisterFunctionDelegate({T::ENGINE_OBJECT, T::BOOL});
    delegates.RegisterFunctionDelegate({T::BOOL});
    delegates.RegisterFunctionDelegate({T::FLOAT});
    delegates.RegisterFunctionDelegate({T::TASK});
    delegates.RegisterFunctionDelegate({T::ITERATOR_ADAPTOR, T::BOOL});
    delegates.RegisterFunctionDelegate({T::ITERATOR_ADAPTOR, T::STRING});
    delegates.RegisterFunctionDelegate({T::BEHAVIOUR_ADAPTOR, T::BOOL});
    delegates.RegisterFunctionDelegate({INSTANCE, T::STRING});
    delegates.RegisterMethodDelegate({T::OBJECT, T::TIMER_ELAPSED_DATA});
}

}  // namespace rovane::script
