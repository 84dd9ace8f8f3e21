#include "script/hotfix/register_method_delegate_helper.h"

#include "script/hotfix/script_delegate_types.h"

namespace rovane::script {

void RegisterMethodDelegateHelper::Register(script::Domain& appdomain) {
    using T = ScriptDelegateTypes;
    script::DelegateManager& delegates = appdomain.Delegates();
    const std::string INSTANCE = T::INSTANCE;
    delegates.RegisterMethodDelegate({T::ASSET_REQUEST});
    delegates.RegisterMethodDelegate({T::ENGINE_OBJECT});
    delegates.RegisterMethodDelegate({T::OBJECT});
    delegates.RegisterFunctionDelegate({INSTANCE, T::BOOL});
    delegates.RegisterMethodDelegate({T::ENGINE_OBJECT_LIST});
    delegates.RegisterMethodDelegate({T::ENGINE_OBJECT_DICTIONARY});
    delegates.RegisterMethodDelegate({T::BOOL});
    delegates.RegisterMethodDelegate({T::FLOAT});
    delegates.RegisterMethodDelegate({T::OBJECT, T::UNHANDLED_EXCEPTION_DATA});
    delegates.RegisterMethodDelegate({T::BOOL});
    delegates.RegisterMethodDelegate({T::BOOL, T::SCENE_OBJECT});
    delegates.RegisterMethodDelegate({T::INT, T::INT});
    delegates.RegisterMethodDelegate({T::STRING});
    delegates.RegisterMethodDelegate({INSTANCE});
    delegates.RegisterMethodDelegate({T::SCENE_OBJECT});
    delegates.RegisterMethodDelegate({T::UI_BEHAVIOUR, T::ENGINE_OBJECT});
    delegates.RegisterMethodDelegate({T::TRANSFORM, T::ENGINE_OBJECT});
    delegates.RegisterMethodDelegate({T::SCENE_OBJECT});
    delegates.RegisterMethodDelegate({T::INT});
    delegates.RegisterMethodDelegate({T::SCENE_OBJECT, T::ACTION});
    delegates.RegisterMethodDelegate({T::JSON_DATA});
}

}  // namespace rovane::script
