/*
 * Turns an empty script domain into one the game's scripts can run in, and supplies the
 * serialiser's hooks for script objects. InitializeScriptRuntime does the set-up, both for a first
 * load and for each reload, and mixes work on the given domain with work on process-wide objects
 * such as the runtime, the default serialiser and the global JSON mapper. RegisterDelegates adds
 * the signatures and the convertors that wrap a script delegate in a C++ function. The hooks keep
 * no domain of their own: they look at Init::appdomain or at the instance itself when called, so
 * they follow a reload.
 */
#include "script/hotfix/script_runtime_setup.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

#include "script/api/script_component_types.h"
#include "script/api/service_call_bindings.h"
#include "script/hotfix/init.h"
#include "script/hotfix/register_clr_method_redirection_helper.h"
#include "script/hotfix/register_cross_binding_adaptor_helper.h"
#include "script/hotfix/register_delegate_convertor_helper.h"
#include "script/hotfix/register_function_delegate_helper.h"
#include "script/hotfix/register_json_helper.h"
#include "script/hotfix/register_method_delegate_helper.h"
#include "script/hotfix/register_value_type_binder_helper.h"
#include "script/hotfix/script_delegate_types.h"
#include "script/json/json_mapper.h"
#include "script/json/script_json_provider.h"
#include "script/json/script_json_redirections.h"
#include "script/runtime/delegate_forwarding.h"
#include "script/runtime/runtime.h"
#include "script/runtime/thread_attachment.h"
#include "script/serialization/native_type_name.h"
#include "script/serialization/proto_serializer.h"
#include "services/localization/localized_text.h"

namespace rovane::script {

using T = ScriptDelegateTypes;

namespace {

// The tables of the layers above (process-wide: the layers register their
// tables once, like the generated ones).
std::vector<const script::CallBindingTable*>& ExtraCallBindings() {
    // A local static is constructed on first use, so a layer can add its table even from a static
    // initialiser. The list is not emptied after a set-up, so a reloaded domain gets the same
    // tables.
    static std::vector<const script::CallBindingTable*> tables;
    return tables;
}

}  // namespace

void ScriptRuntimeSetup::AddCallBindings(const script::CallBindingTable& table) {
    auto& tables = ExtraCallBindings();
    // Duplicates are found by address, not by content: two equal tables at different addresses are
    // both kept. Only the pointer is stored, so a table must live as long as domains can be set
    // up.
    if (std::find(tables.begin(), tables.end(), &table) == tables.end()) tables.push_back(&table);
}

// Runs once per domain, so its process-wide steps are repeated on a reload. Nothing is rolled back
// when a step throws; the caller must then drop the domain, as Reload does by not publishing it.
void ScriptRuntimeSetup::InitializeScriptRuntime(script::Domain& appdomain) {
    // The services' calls must be known before the helpers redirect them;
    // installing binds nothing to a handler yet.
    script::Runtime::Get().InstallCallBindings(script::ServiceCallBindings());
    // The shell's component types that scripts name by API class (the engine's own are known already).
    script::ScriptComponentTypes::Register<services::LocalizedText>("Rovane.Core.LocalizedText");
    // First half of the work for these tables: the runtime learns the calls here, and the loop
    // near the end registers them with the domain.
    for (const script::CallBindingTable* table : ExtraCallBindings())
        script::Runtime::Get().InstallCallBindings(*table);

    RegisterCrossBindingAdaptorHelper::HelperRegister(appdomain);
    RegisterCLRMethodRedirectionHelper::HelperRegister(appdomain);
    RegisterMethodDelegateHelper::HelperRegister(appdomain);
    RegisterFunctionDelegateHelper::HelperRegister(appdomain);
    RegisterDelegateConvertorHelper::HelperRegister(appdomain);
    RegisterJsonHelper::HelperRegister(appdomain);
    RegisterValueTypeBinderHelper::HelperRegister(appdomain);

    // The default serialiser is shared by the process, and the hooks are plain static functions
    // without a captured domain. Installing them again for a new domain therefore sets the same
    // two functions.
    script::ProtoSerializer::Default().SetCreateInstanceHook(&Serializer_CreateInstance);
    script::ProtoSerializer::Default().SetRealTypeHook(&Serializer_GetRealType);

    // The redirections are built for this one domain while the mapper is global, so they have to
    // be registered anew for each domain.
    script::ScriptJsonRedirections json(appdomain);
    script::ScriptJsonProvider::Install(script::JsonMapper::Global());
    script::JsonMapper::Global().RegisterRedirections(json);

    RegisterDelegates(appdomain);

    // Second half of the binding work, now against the domain: the engine's table, the services'
    // table, then the added ones in their order.
    script::InitializeCallBindings(appdomain, script::EngineCallBindings());
    script::InitializeCallBindings(appdomain, script::ServiceCallBindings());
    for (const script::CallBindingTable* table : ExtraCallBindings())
        script::InitializeCallBindings(appdomain, *table);

    // Reached only when no step threw; otherwise the flag keeps the value it had before.
    Init::Inited = true;
}

// Works in three steps: the native types get their names, then the bare signatures are registered,
// then the convertors. A signature describes the script side's argument types, while a convertor
// builds the specific C++ function type from a script delegate. A new delegate type usually needs
// an entry in each step.
void ScriptRuntimeSetup::RegisterDelegates(script::Domain& appdomain) {
    T::Register();
    script::DelegateManager& delegates = appdomain.Delegates();
    const std::string INSTANCE = T::INSTANCE;
    delegates.RegisterMethodDelegate({T::STRING, T::JSON_OBJECT});
    delegates.RegisterMethodDelegate({T::INT, T::JSON_OBJECT});
    delegates.RegisterMethodDelegate({T::INT, T::STRING, T::OBJECT_ARRAY});
    delegates.RegisterMethodDelegate({T::INT, T::OBJECT});
    delegates.RegisterMethodDelegate({T::ASYNC_OPERATION});
    delegates.RegisterMethodDelegate({T::INT, T::OBJECT});
    delegates.RegisterMethodDelegate({T::INT, T::STRING, T::OBJECT_ARRAY});
    delegates.RegisterMethodDelegate({T::INT, T::OBJECT_ARRAY});
    delegates.RegisterMethodDelegate({T::STRING, T::OBJECT});
    delegates.RegisterMethodDelegate({T::HUB_CONNECTION, T::STRING});
    delegates.RegisterMethodDelegate({T::HUB_CONNECTION});
    // In a function delegate the last name is the return type, so this is two instances in and an
    // int out. A method delegate returns nothing, and all its names are arguments.
    delegates.RegisterFunctionDelegate({INSTANCE, INSTANCE, T::INT});
    delegates.RegisterMethodDelegate({T::INSTANCE_LIST, T::INT_LIST, T::INT_LIST, T::INT});
    delegates.RegisterMethodDelegate({T::INSTANCE_LIST});
    delegates.RegisterMethodDelegate({T::INT, T::INT_LIST_LIST, T::INT});
    delegates.RegisterMethodDelegate({T::INT, T::INT_LIST_LIST});
    // Two ints in and one int out, the shape of IntComparison; it does not mean three int
    // arguments.
    delegates.RegisterFunctionDelegate({T::INT, T::INT, T::INT});
    // The single argument is itself a delegate: a script method that is handed an Action taking an
    // object.
    delegates.RegisterMethodDelegate({T::OBJECT_ACTION});
    delegates.RegisterFunctionDelegate({T::INT_LIST, T::BOOL});
    delegates.RegisterFunctionDelegate({T::INSTANCE_LIST, T::BOOL});
    delegates.RegisterMethodDelegate({T::EVENT_DATA});
    delegates.RegisterFunctionDelegate({T::INT_LIST, T::INT_LIST, T::INT});
    // The second type is BOOL and not INT because the PageFinished convertor below passes on a
    // bool. The two must stay in agreement.
    delegates.RegisterMethodDelegate({T::WEB_VIEW, T::BOOL, T::STRING});
    delegates.RegisterMethodDelegate({T::WEB_VIEW, T::WEB_VIEW_MESSAGE});

    using script::Forwarding;
    using O = script::ScriptObject;
    // In Forwarding the first template argument is the return type and the others are the
    // parameters, in the order of the alias. JSON nodes, lists and arrays all appear as O, so a
    // wrong choice among them is not caught by the compiler.
    delegates.RegisterDelegateConvertor<T::StringJsonCallback>(T::STRING_JSON_CALLBACK,
                                                               Forwarding<void, std::string, O>());
    delegates.RegisterDelegateConvertor<T::IntJsonCallback>(T::INT_JSON_CALLBACK,
                                                            Forwarding<void, int32_t, O>());
    delegates.RegisterDelegateConvertor<T::IntStringArrayCallback>(
        T::INT_STRING_ARRAY_CALLBACK, Forwarding<void, int32_t, std::string, O>());
    delegates.RegisterDelegateConvertor<T::IntObjectCallback>(T::INT_OBJECT_CALLBACK,
                                                              Forwarding<void, int32_t, O>());
    // Reads as int32_t(O, O): the leading int32_t is the comparison's result, not a parameter.
    delegates.RegisterDelegateConvertor<T::InstanceComparison>(T::INSTANCE_COMPARISON,
                                                               Forwarding<int32_t, O, O>());
    delegates.RegisterDelegateConvertor<T::InstanceListIntListsCallback>(
        T::INSTANCE_LIST_INT_LISTS_CALLBACK, Forwarding<void, O, O, O, int32_t>());
    delegates.RegisterDelegateConvertor<T::IntIntCallback>(T::INT_INT_CALLBACK,
                                                           Forwarding<void, int32_t, int32_t>());
    delegates.RegisterDelegateConvertor<T::IntListListIntCallback>(T::INT_LIST_LIST_INT_CALLBACK,
                                                                   Forwarding<void, int32_t, O, int32_t>());
    delegates.RegisterDelegateConvertor<T::IntListListCallback>(T::INT_LIST_LIST_CALLBACK,
                                                                Forwarding<void, int32_t, O>());
    delegates.RegisterDelegateConvertor<T::InstanceListCallback>(T::INSTANCE_LIST_CALLBACK,
                                                                 Forwarding<void, O>());
    delegates.RegisterDelegateConvertor<T::IntComparison>(T::INT_COMPARISON,
                                                          Forwarding<int32_t, int32_t, int32_t>());
    delegates.RegisterDelegateConvertor<T::IntListPredicate>(T::INT_LIST_PREDICATE, Forwarding<bool, O>());
    delegates.RegisterDelegateConvertor<T::InstanceListPredicate>(T::INSTANCE_LIST_PREDICATE,
                                                                  Forwarding<bool, O>());
    delegates.RegisterDelegateConvertor<T::EventDataCallback>(T::EVENT_DATA_CALLBACK, Forwarding<void, O>());
    delegates.RegisterDelegateConvertor<T::IntListComparison>(T::INT_LIST_COMPARISON,
                                                              Forwarding<int32_t, O, O>());
    // Written by hand because the two sides differ: the C++ function receives a status code and
    // the script a bool. A code of 200 arrives as true, 0 or -1 as false. The inner lambda copies
    // the wrapped delegate, since the reference it comes from is a parameter and the returned
    // function is called later.
    delegates.RegisterDelegateConvertor<T::PageFinished>(
        T::PAGE_FINISHED, [](const script::ScriptDelegate& wrapped) {
            return T::PageFinished([wrapped](O webView, int32_t statusCode, std::string url) {
                wrapped.Invoke({webView, statusCode > 0, url});
            });
        });
    delegates.RegisterDelegateConvertor<T::MessageReceived>(T::MESSAGE_RECEIVED, Forwarding<void, O, O>());
}

// Built once, on first call, and shared by all handles made here. Initialising a local static is
// thread-safe in C++, which matters because the hooks may run on several threads. Its full name is
// derived from the C++ type ScriptObject, so it says nothing about the script class inside.
script::ProtoTypePtr ScriptRuntimeSetup::ScriptInstanceType() {
    static const script::ProtoTypePtr type = [] {
        auto made = std::make_shared<script::ProtoType>();
        made->fullName = script::NativeTypeName(typeid(script::ScriptObject));
        made->nativeType = typeid(script::ScriptObject);
        return script::ProtoTypePtr(made);
    }();
    return type;
}

script::ProtoHandle ScriptRuntimeSetup::Serializer_CreateInstance(std::string_view typeName) {
    // Any thread may serialise while the main thread replaces the domain.
    std::shared_ptr<script::Domain> domain = std::atomic_load(&Init::appdomain);
    // No game is loaded yet, so there is nothing to create from. Otherwise the local shared_ptr
    // keeps this domain alive until the hook returns, even if a reload publishes another one
    // meanwhile.
    if (!domain) return {};
    // The serialiser may run on a thread the runtime has never seen.
    script::ThreadAttachment attachment(domain->Native());
    auto type = domain->FindType(typeName);
    // Unknown names and names of types that are not script types both end in an empty handle
    // instead of an exception.
    if (!type || !domain->IsScriptType(*type)) return {};
    auto instance = domain->Instantiate(typeName, true);
    if (!instance) return {};
    // The handle owns a heap copy of the script reference. Labelling it with ScriptInstanceType is
    // what lets Serializer_GetRealType recognise it later and cast it back.
    return script::ProtoHandle(std::make_shared<script::ScriptObject>(*instance), ScriptInstanceType());
}

// Handles of script objects all carry the same C++ type, whatever their script class. For them the
// answer comes from the instance: its class name is looked up in the default serialiser. A handle
// without a type or without an object gets its own type back unchanged.
script::ProtoTypePtr ScriptRuntimeSetup::Serializer_GetRealType(const script::ProtoHandle& o) {
    const script::ProtoTypePtr& type = o.Type();
    // The cast below depends on this test, since Object() is handled as an untyped pointer. Types
    // are compared by full name, not by pointer.
    if (type && type->fullName == ScriptInstanceType()->fullName && o.Object() != nullptr) {
        // Attaches through the root domain and not Init::appdomain, as the type is read from the
        // instance itself and no game domain has to be looked up.
        script::ThreadAttachment attachment(script::Runtime::Get().RootDomain());
        auto* instance = static_cast<script::ScriptObject*>(o.Object());
        return script::ProtoSerializer::Default().FindType(instance->Type().FullName());
    }
    return type;
}

}  // namespace rovane::script
