/*
 * Tells the runtime's native type registry which C++ std::function type stands behind each script
 * delegate name and which script types its signature has. Each delegate entry joins a template
 * argument and a name from ScriptDelegateTypes with a list of argument type names, plus a return
 * type name where the delegate gives a result. ScriptRuntimeSetup::RegisterDelegates calls it
 * before it registers signatures and convertors for the same names. A loop at the end adds the
 * plain types, which have a name but no C++ function type.
 */
#include "script/hotfix/script_delegate_types.h"

#include "script/runtime/runtime.h"

namespace rovane::script {

void ScriptDelegateTypes::Register() {
    script::NativeTypeRegistry& types = script::Runtime::Get().NativeTypes();
    using D = ScriptDelegateTypes;
    const std::string I = D::INSTANCE;
    types.RegisterDelegateType<StringJsonCallback>(STRING_JSON_CALLBACK, {STRING, JSON_OBJECT});
    // The C++ type alone does not identify an entry: IntJsonCallback, IntObjectCallback and
    // IntListListCallback are all std::function<void(int32_t, Object)>. Only the name and the
    // argument list keep them apart, so both must be right here.
    types.RegisterDelegateType<IntJsonCallback>(INT_JSON_CALLBACK, {INT, JSON_OBJECT});
    types.RegisterDelegateType<IntStringArrayCallback>(INT_STRING_ARRAY_CALLBACK,
                                                       {INT, STRING, OBJECT_ARRAY});
    types.RegisterDelegateType<IntObjectCallback>(INT_OBJECT_CALLBACK, {INT, OBJECT});
    // The third argument names the return type; entries without it are for delegates that return
    // nothing. Here two instances go in and a System.Int32 comes out.
    types.RegisterDelegateType<InstanceComparison>(INSTANCE_COMPARISON, {I, I}, std::string(INT));
    // The three lists are plain Objects in the C++ type, so their element types are recorded only
    // in this list, in the order of the delegate's parameters.
    types.RegisterDelegateType<InstanceListIntListsCallback>(INSTANCE_LIST_INT_LISTS_CALLBACK,
                                                             {INSTANCE_LIST, INT_LIST, INT_LIST, INT});
    types.RegisterDelegateType<IntIntCallback>(INT_INT_CALLBACK, {INT, INT});
    types.RegisterDelegateType<IntListListIntCallback>(INT_LIST_LIST_INT_CALLBACK, {INT, INT_LIST_LIST, INT});
    types.RegisterDelegateType<IntListListCallback>(INT_LIST_LIST_CALLBACK, {INT, INT_LIST_LIST});
    types.RegisterDelegateType<InstanceListCallback>(INSTANCE_LIST_CALLBACK, {INSTANCE_LIST});
    types.RegisterDelegateType<IntComparison>(INT_COMPARISON, {INT, INT}, std::string(INT));
    types.RegisterDelegateType<IntListPredicate>(INT_LIST_PREDICATE, {INT_LIST}, std::string(BOOL));
    types.RegisterDelegateType<InstanceListPredicate>(INSTANCE_LIST_PREDICATE, {INSTANCE_LIST},
                                                      std::string(BOOL));
    types.RegisterDelegateType<EventDataCallback>(EVENT_DATA_CALLBACK, {EVENT_DATA});
    types.RegisterDelegateType<IntListComparison>(INT_LIST_COMPARISON, {INT_LIST, INT_LIST},
                                                  std::string(INT));
    // The page-finished notification takes a status code; the script side gets "succeeded" as a bool.
    types.RegisterDelegateType<PageFinished>(PAGE_FINISHED, {WEB_VIEW, BOOL, STRING});
    types.RegisterDelegateType<MessageReceived>(MESSAGE_RECEIVED, {WEB_VIEW, WEB_VIEW_MESSAGE});
    types.RegisterDelegateType<StringCallback>(STRING_CALLBACK, {STRING});
    types.RegisterDelegateType<BoolCallback>(BOOL_CALLBACK, {BOOL});
    types.RegisterDelegateType<WaitCallback>(WAIT_CALLBACK, {OBJECT});
    // An empty list declares a delegate without parameters, as for ThreadStart further down.
    types.RegisterDelegateType<EventCallback>(EVENT_CALLBACK, {});
    types.RegisterDelegateType<FloatCallback>(FLOAT_CALLBACK, {FLOAT});
    types.RegisterDelegateType<UnhandledExceptionHandler>(UNHANDLED_EXCEPTION_HANDLER,
                                                          {OBJECT, UNHANDLED_EXCEPTION_DATA});
    types.RegisterDelegateType<EngineObjectPredicate>(ENGINE_OBJECT_PREDICATE, {ENGINE_OBJECT},
                                                      std::string(BOOL));
    types.RegisterDelegateType<InstancePredicate>(INSTANCE_PREDICATE, {I}, std::string(BOOL));
    types.RegisterDelegateType<IntCallback>(INT_CALLBACK, {INT});
    types.RegisterDelegateType<JsonDataAction>(JSON_DATA_ACTION, {JSON_DATA});
    types.RegisterDelegateType<ThreadStart>(THREAD_START, {});
    types.RegisterDelegateType<IteratorAdaptorPredicate>(ITERATOR_ADAPTOR_PREDICATE, {ITERATOR_ADAPTOR},
                                                         std::string(BOOL));
    types.RegisterDelegateType<BehaviourAdaptorPredicate>(BEHAVIOUR_ADAPTOR_PREDICATE, {BEHAVIOUR_ADAPTOR},
                                                          std::string(BOOL));
    types.RegisterDelegateType<TimerElapsedHandler>(TIMER_ELAPSED_HANDLER, {OBJECT, TIMER_ELAPSED_DATA});
    // Types that only appear as arguments.
    for (const char* plain : {JSON_OBJECT, ASYNC_OPERATION, HUB_CONNECTION, EVENT_DATA, WEB_VIEW,
                              WEB_VIEW_MESSAGE, ASSET_REQUEST, ENGINE_OBJECT, SCENE_OBJECT, TRANSFORM,
                              UI_BEHAVIOUR, JSON_DATA, ITERATOR_ADAPTOR, BEHAVIOUR_ADAPTOR}) {
        // Some of these names, such as ASYNC_OPERATION and HUB_CONNECTION, occur in no delegate
        // above but in the signatures that ScriptRuntimeSetup::RegisterDelegates registers.
        types.RegisterType(plain);
    }
}

}  // namespace rovane::script
