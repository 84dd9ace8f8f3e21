// The native delegate types that the script runtime set-up and the delegate
// register helpers convert script delegates to: the engine's event callbacks,
// the class library's thread, timer and exception handlers, comparisons,
// predicates and the web view's notifications, as std::function types with the
// names under which they are registered in the runtime's native type
// registry. Arguments that are script objects (script instances, lists, JSON
// nodes, engine objects, adaptors, event records) travel as
// script::ScriptObject. Also the script type names that the signatures use.
// Constants only; any thread.
#pragma once

#include <functional>
#include <string>

#include "script/runtime/delegate_manager.h"
#include "script/runtime/native_callbacks.h"
#include "script/runtime/script_object.h"

namespace rovane::script {

// Holds only static members, so no object of it is needed. A delegate type is spread over several
// places that must agree: the C++ alias, the constant with its script name, its line in
// Register(), and the convertor that ties alias and name together again. Changing an alias's
// parameters means changing the signature in Register() and the convertor as well.
struct ScriptDelegateTypes {
    using Object = script::ScriptObject;

    // Script type names of the signatures.
    static constexpr const char* STRING = "System.String";
    // Travels as int32_t in the aliases below, both as an argument and as the result of the
    // comparisons.
    static constexpr const char* INT = "System.Int32";
    // The result of the predicates, and the second argument that scripts see in PageFinished,
    // where the C++ side has an int32_t.
    static constexpr const char* BOOL = "System.Boolean";
    static constexpr const char* OBJECT = "System.Object";
    // An array travels as one Object, not as a C++ container: IntStringArrayCallback has three
    // parameters, the last of which is the whole array.
    static constexpr const char* OBJECT_ARRAY = "System.Object[]";
    static constexpr const char* JSON_OBJECT = "Rovane.Json.JsonObject";
    static constexpr const char* ASYNC_OPERATION = "Rovane.Engine.AsyncOperation";
    static constexpr const char* HUB_CONNECTION = "Rovane.Net.HubConnection";
    static constexpr const char* EVENT_DATA = "Rovane.Engine.EventSystems.BaseEventData";
    static constexpr const char* WEB_VIEW = "Rovane.Web.WebView";
    static constexpr const char* WEB_VIEW_MESSAGE = "Rovane.Web.WebViewMessage";
    // The mark `1 is the .NET notation for the number of type parameters, so Action`1 takes one.
    // The argument type names in this group carry it, while the delegate names further down are
    // written without it.
    static constexpr const char* OBJECT_ACTION = "System.Action`1<System.Object>";
    static constexpr const char* INT_LIST = "System.Collections.Generic.List`1<System.Int32>";
    // The element type is itself a list, so the full text of INT_LIST is nested between the outer
    // brackets.
    static constexpr const char* INT_LIST_LIST =
        "System.Collections.Generic.List`1<System.Collections.Generic.List`1<System.Int32>>";
    // The instance type is spelled out here, while INSTANCE takes its text from
    // script::INSTANCE_TYPE. A change to that constant does not reach this literal or the delegate
    // names that contain the same text.
    static constexpr const char* INSTANCE_LIST = "System.Collections.Generic.List`1<Rovane.Script.Instance>";
    // Unlike the constexpr pointers around it, this is a std::string object, constructed during
    // static initialisation. A static initialiser in another source file could run earlier, so
    // read it only once start-up has passed that stage, as Register() does.
    static inline const std::string INSTANCE{script::INSTANCE_TYPE};
    static constexpr const char* FLOAT = "System.Single";
    static constexpr const char* ACTION = "System.Action";
    static constexpr const char* ASSET_REQUEST = "Rovane.Engine.AssetRequest";
    static constexpr const char* ENGINE_OBJECT = "Rovane.Engine.Object";
    static constexpr const char* SCENE_OBJECT = "Rovane.Engine.SceneObject";
    static constexpr const char* TRANSFORM = "Rovane.Engine.Transform";
    static constexpr const char* UI_BEHAVIOUR = "Rovane.Engine.EventSystems.UIBehaviour";
    static constexpr const char* ENGINE_OBJECT_LIST =
        "System.Collections.Generic.List`1<Rovane.Engine.Object>";
    // The mark `2 stands for two type parameters: a string key and an engine object as the value.
    // No space follows the comma between them.
    static constexpr const char* ENGINE_OBJECT_DICTIONARY =
        "System.Collections.Generic.IDictionary`2<System.String,Rovane.Engine.Object>";
    // The second argument of UnhandledExceptionHandler; the first is the sender, a plain
    // System.Object. Both are Objects in C++, so their order matters and the compiler cannot check
    // it.
    static constexpr const char* UNHANDLED_EXCEPTION_DATA = "System.UnhandledExceptionEventArgs";
    static constexpr const char* TIMER_ELAPSED_DATA = "System.Timers.ElapsedEventArgs";
    static constexpr const char* JSON_DATA = "Rovane.Json.JsonData";
    static constexpr const char* INSTANCE_TASK = "System.Threading.Tasks.Task`1<Rovane.Script.Instance>";
    static constexpr const char* TASK = "System.Threading.Tasks.Task";
    static constexpr const char* ITERATOR_ADAPTOR = "IteratorAdapter/Adaptor";
    // The slash separates a nested class from the class around it, so this is the Adaptor inside
    // BehaviourAdapter, just as C++ writes BehaviourAdapter::Adaptor.
    static constexpr const char* BEHAVIOUR_ADAPTOR = "BehaviourAdapter/Adaptor";

    // The native delegate types, by the order of the set-up's convertor table.
    using StringJsonCallback = std::function<void(std::string, Object)>;
    using IntJsonCallback = std::function<void(int32_t, Object)>;
    using IntStringArrayCallback = std::function<void(int32_t, std::string, Object)>;
    using IntObjectCallback = std::function<void(int32_t, Object)>;
    using InstanceComparison = std::function<int32_t(Object, Object)>;
    using InstanceListIntListsCallback = std::function<void(Object, Object, Object, int32_t)>;
    using IntIntCallback = std::function<void(int32_t, int32_t)>;
    using IntListListIntCallback = std::function<void(int32_t, Object, int32_t)>;
    using IntListListCallback = std::function<void(int32_t, Object)>;
    using InstanceListCallback = std::function<void(Object)>;
    using IntComparison = std::function<int32_t(int32_t, int32_t)>;
    using IntListPredicate = std::function<bool(Object)>;
    using InstanceListPredicate = std::function<bool(Object)>;
    using EventDataCallback = std::function<void(Object)>;
    using IntListComparison = std::function<int32_t(Object, Object)>;
    using PageFinished = std::function<void(Object, int32_t, std::string)>;  // web view, status code, URL
    using MessageReceived = std::function<void(Object, Object)>;             // web view, message record

    // In the delegate names the type arguments stand in parameter order, split by a comma without
    // a space. Here a string comes first and a JSON object second, matching
    // std::function<void(std::string, Object)>.
    static constexpr const char* STRING_JSON_CALLBACK =
        "Rovane.Engine.Events.EventCallback<System.String,Rovane.Json.JsonObject>";
    static constexpr const char* INT_JSON_CALLBACK =
        "Rovane.Engine.Events.EventCallback<System.Int32,Rovane.Json.JsonObject>";
    static constexpr const char* INT_STRING_ARRAY_CALLBACK =
        "Rovane.Engine.Events.EventCallback<System.Int32,System.String,System.Object[]>";
    static constexpr const char* INT_OBJECT_CALLBACK =
        "Rovane.Engine.Events.EventCallback<System.Int32,System.Object>";
    static constexpr const char* INSTANCE_COMPARISON = "System.Comparison<Rovane.Script.Instance>";
    // The compiler joins the two adjacent literals into one string, and the break falls inside
    // System.Int32. A space or comma added at the break would change the registered name.
    static constexpr const char* INSTANCE_LIST_INT_LISTS_CALLBACK =
        "Rovane.Engine.Events.EventCallback<List<Rovane.Script.Instance>,List<System.Int32>,List<System."
        "Int32>,System.Int32>";
    static constexpr const char* INT_INT_CALLBACK =
        "Rovane.Engine.Events.EventCallback<System.Int32,System.Int32>";
    // Lists inside delegate names are written as List<...>, without the namespace and the `1 mark
    // that INT_LIST_LIST has. The two spellings are different strings, so one cannot stand in for
    // the other.
    static constexpr const char* INT_LIST_LIST_INT_CALLBACK =
        "Rovane.Engine.Events.EventCallback<System.Int32,List<List<System.Int32>>,System.Int32>";
    static constexpr const char* INT_LIST_LIST_CALLBACK =
        "Rovane.Engine.Events.EventCallback<System.Int32,List<List<System.Int32>>>";
    static constexpr const char* INSTANCE_LIST_CALLBACK =
        "Rovane.Engine.Events.EventCallback<List<Rovane.Script.Instance>>";
    // A comparison returns a negative number, zero or a positive number for less, equal or
    // greater. Ordering 3 against 5 upwards gives a negative result.
    static constexpr const char* INT_COMPARISON = "System.Comparison<System.Int32>";
    static constexpr const char* INT_LIST_PREDICATE = "System.Predicate<List<System.Int32>>";
    // Its alias is the same C++ type as that of INT_LIST_PREDICATE, std::function<bool(Object)>,
    // so mixing up the two would still compile.
    static constexpr const char* INSTANCE_LIST_PREDICATE = "System.Predicate<List<Rovane.Script.Instance>>";
    static constexpr const char* EVENT_DATA_CALLBACK =
        "Rovane.Engine.Events.EventCallback<Rovane.Engine.EventSystems.BaseEventData>";
    static constexpr const char* INT_LIST_COMPARISON = "System.Comparison<List<System.Int32>>";
    // The one delegate here whose C++ parameters differ from its script signature. Native code
    // passes a status code, and the convertor in ScriptRuntimeSetup::RegisterDelegates hands
    // scripts the result of statusCode > 0 instead.
    static constexpr const char* PAGE_FINISHED = "Rovane.Web.WebView.PageFinished";
    static constexpr const char* MESSAGE_RECEIVED = "Rovane.Web.WebView.MessageReceived";

    // The native delegate types of the delegate convertor helper, by its table.
    using StringCallback = script::StringEventCallback;
    using BoolCallback = script::BoolEventCallback;
    using WaitCallback = std::function<void(Object)>;  // the work item's state
    using EventCallback = script::EventCallback;
    using FloatCallback = script::FloatEventCallback;
    using UnhandledExceptionHandler = std::function<void(Object, Object)>;  // sender, exception data
    using EngineObjectPredicate = std::function<bool(Object)>;
    using InstancePredicate = std::function<bool(Object)>;
    using IntCallback = script::IntEventCallback;
    using JsonDataAction = std::function<void(Object)>;
    using ThreadStart = std::function<void()>;
    using IteratorAdaptorPredicate = std::function<bool(Object)>;
    using BehaviourAdaptorPredicate = std::function<bool(Object)>;
    using TimerElapsedHandler = std::function<void(Object, Object)>;  // sender, elapsed data

    // For the string, bool, float, int and plain event callbacks, both the alias and the name come
    // from the script runtime's own definitions, so the two change together there and not here.
    static constexpr const char* STRING_CALLBACK = script::STRING_EVENT_CALLBACK;
    static constexpr const char* BOOL_CALLBACK = script::BOOL_EVENT_CALLBACK;
    static constexpr const char* WAIT_CALLBACK = "System.Threading.WaitCallback";
    static constexpr const char* EVENT_CALLBACK = script::EVENT_CALLBACK;
    static constexpr const char* FLOAT_CALLBACK = script::FLOAT_EVENT_CALLBACK;
    static constexpr const char* UNHANDLED_EXCEPTION_HANDLER = "System.UnhandledExceptionEventHandler";
    // The engine object, instance and adaptor predicates share one C++ type,
    // std::function<bool(Object)>. The name is what tells the registry and the convertors which
    // argument type is meant.
    static constexpr const char* ENGINE_OBJECT_PREDICATE = "System.Predicate<Rovane.Engine.Object>";
    static constexpr const char* INSTANCE_PREDICATE = "System.Predicate<Rovane.Script.Instance>";
    static constexpr const char* INT_CALLBACK = script::INT_EVENT_CALLBACK;
    static constexpr const char* JSON_DATA_ACTION = "System.Action<Rovane.Json.JsonData>";
    static constexpr const char* THREAD_START = "System.Threading.ThreadStart";
    static constexpr const char* ITERATOR_ADAPTOR_PREDICATE = "System.Predicate<IteratorAdapter/Adaptor>";
    static constexpr const char* BEHAVIOUR_ADAPTOR_PREDICATE = "System.Predicate<BehaviourAdapter/Adaptor>";
    // Like the exception handler it takes the sender first and the event's data second, here
    // TIMER_ELAPSED_DATA.
    static constexpr const char* TIMER_ELAPSED_HANDLER = "System.Timers.ElapsedEventHandler";

    // Registers every delegate type above in the runtime's native type
    // registry, each with the script signature its convertor needs, and the
    // argument-only types as plain native types (again is harmless).
    static void Register();
};

}  // namespace rovane::script
