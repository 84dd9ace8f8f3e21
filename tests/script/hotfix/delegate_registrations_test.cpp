// The delegate register helpers on the sample game's set-up domain: their
// tables in order, repeats that change nothing, the convertors at work (a
// detached parameterless listener whose exception surfaces afterwards on the
// main thread, forwarding of every other shape, a script predicate in a
// native list search) and the engine operations that take script delegates
// through them: engine events, timers, the dispatcher and asset completions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "assets/assets_behaviour.h"
#include "base/repeated_exceptions.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "script/api/script_events.h"
#include "script/hotfix/register_delegate_convertor_helper.h"
#include "script/hotfix/register_function_delegate_helper.h"
#include "script/hotfix/register_method_delegate_helper.h"
#include "script/hotfix/script_delegate_types.h"
#include "script/runtime/script_exception.h"
#include "script/runtime/script_method.h"
#include "tests/script/hotfix/hotfix_fixture.h"

namespace rovane::script {

namespace {

using T = ScriptDelegateTypes;
using Signatures = std::vector<std::vector<std::string>>;
using script::ScriptObject;

// Base for the tests below. Script factories supply delegates, Convert turns them into native
// callables, and the script side keeps a record of what its listeners heard, which Seen reads
// back. Exceptions reads the other channel, the captured log.
class DelegateRegistrationsTest : public script::test::HotfixTest {
  protected:
    // The main thread is marked before any test runs so that script recorders can report work done
    // on another thread as \"elsewhere\". The log is cleared last, which keeps lines written while
    // loading out of the counts that tests make.
    void SetUp() override {
        LoadGameWithFixtures();
        Call("MarkMainThread");
        Call("Clear");
        log.Clear();
    }

    script::Value Call(const char* method, script::ValueList arguments = {}) {
        // An exception thrown by the script method leaves here as a ScriptException, which the
        // refusal tests catch by type name.
        return CallScript("Fixtures.Delegates", method, std::move(arguments));
    }
    script::ScriptDelegate Made(const char* factory, script::ValueList arguments = {}) {
        // The factory must return a script object; std::get throws on a value of another kind, so
        // a wrong factory fails the test at once.
        return script::ScriptDelegate(std::get<ScriptObject>(Call(factory, std::move(arguments))));
    }
    // Entries come back in the order they were recorded, joined by a bar, as in \"saw apple|saw
    // pear\". The record grows until the script's Clear is called, so tests with several cases
    // clear it between them.
    std::string Seen() { return std::get<std::string>(Call("Seen")); }
    template <typename F>
    F Convert(const char* nativeType, const script::ScriptDelegate& wrapped) {
        // F and the type name must describe the same native delegate; the name is passed
        // separately, so each call has to pair them by hand.
        return Init::appdomain->Delegates().ConvertToDelegate<F>(nativeType, wrapped);
    }
    std::vector<std::string> Exceptions() { return log.Lines(base::LogLevel::Exception); }
};

TEST_F(DelegateRegistrationsTest, TheHelpersRegisterTheirTablesInOrderAndRepeatsAddNothing) {
    const std::string I = T::INSTANCE;
    // The expected order is part of the check, since whole lists are compared. A new registration
    // in the helper needs its row at the same position here.
    const Signatures methodRows = {{T::ASSET_REQUEST},
                                   {T::ENGINE_OBJECT},
                                   {T::OBJECT},
                                   {T::ENGINE_OBJECT_LIST},
                                   {T::ENGINE_OBJECT_DICTIONARY},
                                   {T::BOOL},
                                   {T::FLOAT},
                                   {T::OBJECT, T::UNHANDLED_EXCEPTION_DATA},
                                   {T::BOOL, T::SCENE_OBJECT},
                                   {T::INT, T::INT},
                                   {T::STRING},
                                   {I},
                                   {T::SCENE_OBJECT},
                                   {T::UI_BEHAVIOUR, T::ENGINE_OBJECT},
                                   {T::TRANSFORM, T::ENGINE_OBJECT},
                                   {T::INT},
                                   {T::SCENE_OBJECT, T::ACTION},
                                   {T::JSON_DATA}};
    const Signatures functionRows = {{T::INSTANCE_TASK},
                                     {T::ENGINE_OBJECT, T::BOOL},
                                     {T::BOOL},
                                     {T::FLOAT},
                                     {T::TASK},
                                     {T::ITERATOR_ADAPTOR, T::BOOL},
                                     {T::ITERATOR_ADAPTOR, T::STRING},
                                     {T::BEHAVIOUR_ADAPTOR, T::BOOL},
                                     {I, T::STRING}};
    struct HelperCase {
        const char* name;
        std::function<void(script::Domain&)> run;
        Signatures methods;
        Signatures functions;
    };
    // Each helper also fills one row of the other kind: the method helper registers one function
    // signature, and the function helper one method signature. That is why both lists are compared
    // for both helpers.
    const HelperCase cases[] = {
        {"method", &script::RegisterMethodDelegateHelper::HelperRegister, methodRows, {{I, T::BOOL}}},
        {"function",
         &script::RegisterFunctionDelegateHelper::HelperRegister,
         {{T::OBJECT, T::TIMER_ELAPSED_DATA}},
         functionRows},
    };
    for (const auto& c : cases) {
        // A new domain per case starts without the rows that loading the game registered, so the
        // lists show what this one helper added.
        auto fresh = script::Domain::Create(std::string("Fresh ") + c.name);
        c.run(*fresh);
        EXPECT_EQ(fresh->Delegates().MethodDelegates(), c.methods) << c.name;
        EXPECT_EQ(fresh->Delegates().FunctionDelegates(), c.functions) << c.name;
        c.run(*fresh);  // a second run, as a second load makes it, leaves the lists as they were
        EXPECT_EQ(fresh->Delegates().MethodDelegates(), c.methods) << c.name;
        EXPECT_EQ(fresh->Delegates().FunctionDelegates(), c.functions) << c.name;
    }
}

TEST_F(DelegateRegistrationsTest, EveryConvertorOfTheTableIsInForce) {
    // Presence is all that is checked here; what the convertors do with a call is the subject of
    // the tests further down.
    for (const char* type :
         {T::STRING_CALLBACK, T::BOOL_CALLBACK, T::WAIT_CALLBACK, T::EVENT_CALLBACK, T::FLOAT_CALLBACK,
          T::UNHANDLED_EXCEPTION_HANDLER, T::ENGINE_OBJECT_PREDICATE, T::INSTANCE_PREDICATE, T::INT_CALLBACK,
          T::JSON_DATA_ACTION, T::THREAD_START, T::ITERATOR_ADAPTOR_PREDICATE, T::BEHAVIOUR_ADAPTOR_PREDICATE,
          T::TIMER_ELAPSED_HANDLER}) {
        EXPECT_TRUE(Init::appdomain->Delegates().HasDelegateConvertor(type)) << type;
    }
}

TEST_F(DelegateRegistrationsTest, ARepeatedSignatureLeavesConversionsAsTheyWere) {
    auto& delegates = Init::appdomain->Delegates();
    const Signatures methods = delegates.MethodDelegates();
    const Signatures functions = delegates.FunctionDelegates();
    // Both signatures are rows of the method table that loading has already registered, so
    // registering them again reports false.
    EXPECT_FALSE(delegates.RegisterMethodDelegate({T::BOOL}));
    EXPECT_FALSE(delegates.RegisterMethodDelegate({T::SCENE_OBJECT}));
    script::RegisterMethodDelegateHelper::HelperRegister(*Init::appdomain);
    EXPECT_EQ(delegates.MethodDelegates(), methods);
    EXPECT_EQ(delegates.FunctionDelegates(), functions);
    // Equal lists alone would not show that conversion still works, so a delegate is converted and
    // called after the repeats.
    auto callback = Convert<T::BoolCallback>(T::BOOL_CALLBACK, Made("BoolRecorder"));
    callback(true);
    EXPECT_EQ(Seen(), "bool True");
}

// A throwing parameterless listener: the event's invoker goes on, the other
// listeners run, and the exception shows up afterwards on the main thread.
TEST_F(DelegateRegistrationsTest, AThrowingListenerSurfacesLaterOnTheMainThread) {
    engine::SceneObject* object = engine::SceneObject::Create("Button");
    auto* button = object->AddComponent<engine::Button>();
    std::vector<std::string> native;
    // One native listener goes in before the script's and one after, so the test can tell whether
    // the throwing listener stops the ones behind it.
    button->onClick.AddListener([&native] { native.push_back("native before"); });
    const int64_t handle = script::ScriptEvents::HandleOf(button->onClick, *button);
    // Asking again for the same event yields the same handle, so native code need not keep it to
    // reach the same script-side event.
    EXPECT_EQ(script::ScriptEvents::HandleOf(button->onClick, *button), handle);
    // The count of 2 matches the two script listeners heard below; the native listener already on
    // the event is not part of it.
    EXPECT_EQ(std::get<int32_t>(Call("Wire", {handle})), 2);
    button->onClick.AddListener([&native] { native.push_back("native after"); });

    // Two checks in one: no exception leaves Click, and Click reports true although a listener
    // threw.
    EXPECT_NO_THROW(EXPECT_TRUE(button->Click()));
    EXPECT_EQ(Seen(), "threw first listener|second listener");
    EXPECT_EQ(native, (std::vector<std::string>{"native before", "native after"}));
    EXPECT_TRUE(Exceptions().empty());  // not yet: the invoker saw nothing

    // The frame dispatches the queued exception. Before it the log is empty, after it there is
    // exactly one entry carrying the exception's type and message.
    engine.RunFrame();
    auto raised = Exceptions();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_NE(raised[0].find("System.InvalidOperationException"), std::string::npos) << raised[0];
    EXPECT_NE(raised[0].find("first listener"), std::string::npos) << raised[0];
}

TEST_F(DelegateRegistrationsTest, AScriptRaisesTheEventItselfAndGoesOn) {
    engine::SceneObject* object = engine::SceneObject::Create("Button");
    auto* button = object->AddComponent<engine::Button>();
    int nativeClicks = 0;
    button->onClick.AddListener([&nativeClicks] { ++nativeClicks; });
    const int64_t handle = script::ScriptEvents::HandleOf(button->onClick, *button);
    Call("Wire", {handle});
    // Here the event is raised from inside a script call. The listener's exception does not unwind
    // into that script, which is why \"script went on\" ends the record and the call still returns
    // a string.
    EXPECT_EQ(std::get<std::string>(Call("RaiseFromScript", {handle})),
              "threw first listener|second listener|script went on");
    EXPECT_EQ(nativeClicks, 1);
    EXPECT_TRUE(Exceptions().empty());
    // The exception is held back in this case too, and reaches the log only when a frame runs.
    engine.RunFrame();
    EXPECT_EQ(Exceptions().size(), 1u);
}

TEST_F(DelegateRegistrationsTest, ListenersAreRemovedByDelegateEquality) {
    auto* button = engine::SceneObject::Create("Button")->AddComponent<engine::Button>();
    int nativeClicks = 0;
    button->onClick.AddListener([&nativeClicks] { ++nativeClicks; });
    const int64_t handle = script::ScriptEvents::HandleOf(button->onClick, *button);
    EXPECT_EQ(std::get<std::string>(Call("AddTwiceRemoveOnce", {handle})), "1 0");
    // After the script's adding and removing, the click must reach no script listener, so the
    // record stays empty while the native counter goes to 1.
    button->Click();
    EXPECT_EQ(Seen(), "");
    EXPECT_EQ(nativeClicks, 1);  // the engine's own listener stays
}

TEST_F(DelegateRegistrationsTest, AnEventOfADestroyedOwnerRaisesANullReferenceInTheScript) {
    engine::SceneObject* object = engine::SceneObject::Create("Button");
    auto* button = object->AddComponent<engine::Button>();
    const int64_t handle = script::ScriptEvents::HandleOf(button->onClick, *button);
    engine::Object::Destroy(object);
    // The frame gives the destruction time to take effect before the handle is looked up. From
    // then on the handle finds no event, though the number itself is still held here.
    engine.RunFrame();
    EXPECT_EQ(script::ScriptEvents::Find(handle), nullptr);
    try {
        Call("Wire", {handle});
        // Reached only if the call returns normally; without it a missing exception would let the
        // test pass unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const script::ScriptException& error) {
        EXPECT_EQ(error.TypeName(), "System.NullReferenceException");
    }
}

TEST_F(DelegateRegistrationsTest, AValueEventForwardsItsValueAndAThrowingListenerIsLoggedAtOnce) {
    auto* slider = engine::SceneObject::Create("Slider")->AddComponent<engine::Slider>();
    const int64_t handle = script::ScriptEvents::HandleOf(slider->onValueChanged, *slider);
    Call("WireValue", {handle});
    // One listener records the value and the other throws, which accounts for the two effects
    // checked below.
    EXPECT_EQ(script::ScriptEvents::Find(handle)->ListenerCount(), 2u);
    // The engine raises the event with 0.5 and the script then raises it with 0.25. Each raise
    // adds one record and one logged exception, and no frame runs in between, so the logging
    // cannot have waited for a dispatch.
    slider->SetValue(0.5f);
    Call("RaiseValueFromScript", {handle, 0.25f});
    EXPECT_EQ(Seen(), "float 0.5|float 0.25");
    // A value callback forwards plainly: its failure reaches the event, which logs it and goes on.
    auto raised = Exceptions();
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_NE(raised[0].find("bad value 0.5"), std::string::npos) << raised[0];
}

TEST_F(DelegateRegistrationsTest, AListenerOfAnotherShapeIsRefused) {
    auto* button = engine::SceneObject::Create("Button")->AddComponent<engine::Button>();
    const int64_t handle = script::ScriptEvents::HandleOf(button->onClick, *button);
    try {
        Call("WireWrongShape", {handle});
        ADD_FAILURE() << "no exception";
    } catch (const script::ScriptException& error) {
        EXPECT_EQ(error.TypeName(), "System.ArgumentException");
    }
    // The refusal must come before the listener is added: a count of 0 shows that nothing of the
    // wrong shape was left on the event.
    EXPECT_EQ(script::ScriptEvents::Find(handle)->ListenerCount(), 0u);
}

// A script predicate over script instances in a native search: it receives
// each element in turn and its result decides the match.
TEST_F(DelegateRegistrationsTest, AScriptPredicateDecidesANativeListSearch) {
    std::vector<ScriptObject> items;
    // \"pear\" stands at index 1 and again at index 3, so the data can tell a search for the first
    // match from a count of all matches.
    for (const char* name : {"apple", "pear", "plum", "pear"}) {
        items.push_back(std::get<ScriptObject>(Call("MakeItem", {std::string(name)})));
    }
    auto matches =
        Convert<T::InstancePredicate>(T::INSTANCE_PREDICATE, Made("NamePredicate", {std::string("pear")}));
    // The native algorithm calls the script once per element and stops at the first true: it sees
    // apple, then pear at index 1, and never asks about plum.
    auto found = std::find_if(items.begin(), items.end(), matches);
    ASSERT_NE(found, items.end());
    EXPECT_EQ(found - items.begin(), 1);
    EXPECT_EQ(*found, items[1]);
    EXPECT_EQ(Seen(), "saw apple|saw pear");
    // With no \"fig\" in the list the predicate answers false for all four items and the search
    // ends at the end iterator.
    auto none =
        Convert<T::InstancePredicate>(T::INSTANCE_PREDICATE, Made("NamePredicate", {std::string("fig")}));
    EXPECT_EQ(std::find_if(items.begin(), items.end(), none), items.end());
    // Counting visits the whole list and finds the items at 1 and 3. A fresh delegate is converted
    // for it.
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            Convert<T::InstancePredicate>(T::INSTANCE_PREDICATE,
                                                          Made("NamePredicate", {std::string("pear")}))),
              2);
}

TEST_F(DelegateRegistrationsTest, TheOtherConvertorsForwardTheirArguments) {
    struct ForwardCase {
        const char* name;
        std::function<void()> call;
        const char* seen;
    };
    // Stands in as sender for two of the cases; the lambdas capture it by reference, which holds
    // because they run within this test.
    ScriptObject sender = *Init::appdomain->Instantiate("Fixtures.Item");
    const ForwardCase cases[] = {
        {"string", [&] { Convert<T::StringCallback>(T::STRING_CALLBACK, Made("StringRecorder"))("text"); },
         "string text"},
        {"bool", [&] { Convert<T::BoolCallback>(T::BOOL_CALLBACK, Made("BoolRecorder"))(false); },
         "bool False"},
        {"float", [&] { Convert<T::FloatCallback>(T::FLOAT_CALLBACK, Made("FloatRecorder"))(1.5f); },
         "float 1.5"},
        {"int", [&] { Convert<T::IntCallback>(T::INT_CALLBACK, Made("IntRecorder"))(-7); }, "int -7"},
        {"pool work",
         [&] {
             // Delegate and state are made on the main thread and copied into the worker. The join
             // finishes the work before the record is read, and the recorder notes that it ran
             // elsewhere.
             auto work = Convert<T::WaitCallback>(T::WAIT_CALLBACK, Made("WorkRecorder"));
             ScriptObject state = std::get<ScriptObject>(Call("MakeItem", {std::string("state")}));
             std::thread([work, state] { work(state); }).join();
         },
         "work Fixtures.Item elsewhere"},
        {"thread start",
         [&] {
             auto start = Convert<T::ThreadStart>(T::THREAD_START, Made("ThreadRecorder"));
             // The converted callback is itself the thread's entry function, called without
             // arguments.
             std::thread(start).join();
         },
         "thread elsewhere"},
        {"unhandled exception",
         [&] {
             auto handler = Convert<T::UnhandledExceptionHandler>(T::UNHANDLED_EXCEPTION_HANDLER,
                                                                  Made("UnhandledRecorder"));
             handler(sender, std::get<ScriptObject>(Call("UnhandledData", {std::string("gone wrong")})));
         },
         "unhandled Fixtures.Item gone wrong"},
        {"timer elapsed",
         [&] {
             // An empty script object takes the place of the event data, and the recorder must
             // cope with it: it reports \"without data\".
             Convert<T::TimerElapsedHandler>(T::TIMER_ELAPSED_HANDLER, Made("ElapsedRecorder"))(
                 sender, ScriptObject());
         },
         "elapsed Fixtures.Item without data"},
        {"json data action",
         [&] {
             auto action = Convert<T::JsonDataAction>(T::JSON_DATA_ACTION, Made("JsonRecorder"));
             action(std::get<ScriptObject>(Call("Json", {std::string("{\"a\":1}")})));
         },
         "json {\"a\":1}"},
    };
    for (const auto& c : cases) {
        // Each case is compared with the complete record, so entries of the case before must be
        // gone.
        Call("Clear");
        c.call();
        EXPECT_EQ(Seen(), c.seen) << c.name;
    }
}

TEST_F(DelegateRegistrationsTest, ForwardingConvertorsLetTheScriptExceptionReachTheCaller) {
    // A float callback is not detached, so a failure in the script comes straight back to whoever
    // called it.
    auto callback = Convert<T::FloatCallback>(T::FLOAT_CALLBACK, Made("FloatThrower"));
    EXPECT_THROW(callback(2.0f), script::ScriptException);
    // Only the parameterless callback is detached.
    auto detached = Convert<T::EventCallback>(T::EVENT_CALLBACK, Made("Thrower", {std::string("detached")}));
    EXPECT_NO_THROW(detached());
    // An exception that escaped a std::thread function would end the whole process, so the
    // callback has to hold it back on this thread as well.
    std::thread([detached] { detached(); }).join();  // from another thread too
    EXPECT_TRUE(Exceptions().empty());
    // Both calls left an exception waiting, yet one frame adds a single line, because the repeat
    // is counted and not printed.
    engine.RunFrame();
    // Both reach the log: the second, the same exception at the same place, as a counted repeat.
    ASSERT_EQ(Exceptions().size(), 1u);
    // The clock is moved on by a full interval before the flush, which then reports the held
    // repeat as \"thrown 1 more times\" and brings the log to two entries.
    clock->Advance(base::RepeatedExceptions::INTERVAL);
    base::RepeatedExceptions::Global().Flush();
    auto reported = Exceptions();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NE(reported[1].find("thrown 1 more times"), std::string::npos) << reported[1];
}

// However the detached callback enters the script, every kind of delegate
// runs as the delegate itself would run: its method on its own target, the
// override of a virtual method, every part of a combined delegate.
TEST_F(DelegateRegistrationsTest, TheDetachedConvertorRunsEveryKindOfDelegateAsItself) {
    // Each pair is a kind of delegate and what one call of it records. The virtual case must hear
    // the override, and the combined case both of its parts.
    const std::pair<const char*, const char*> cases[] = {
        {"static", "static"},           {"closure", "closure"},        {"instance", "instance"},
        {"virtual", "derived virtual"}, {"combined", "static|second"}, {"struct", "struct"},
        {"generic", "generic 7"}};
    for (const auto& [kind, heard] : cases) {
        Call("Clear");
        auto listener =
            Convert<T::EventCallback>(T::EVENT_CALLBACK, Made("ListenerOfKind", {std::string(kind)}));
        listener();
        std::thread([listener] { listener(); }).join();
        // The listener ran once here and once on another thread, so the text appears twice: the
        // combined kind gives \"static|second|static|second\".
        EXPECT_EQ(Seen(), std::string(heard) + "|" + heard) << kind;
    }
    EXPECT_TRUE(Exceptions().empty());
}

TEST_F(DelegateRegistrationsTest, AThrowingStaticListenerIsDetachedLikeAClosure) {
    struct Case {
        const char* factory;
        const char* argument;
        const char* message;
    };
    // The two throwers come from different factories, one a static method and one a closure, and
    // must behave alike: silent at the call, logged after the next frame.
    for (const Case& thrower :
         {Case{"ListenerOfKind", "static thrower", "static"}, Case{"Thrower", "closure", "closure"}}) {
        auto listener = Convert<T::EventCallback>(T::EVENT_CALLBACK,
                                                  Made(thrower.factory, {std::string(thrower.argument)}));
        EXPECT_NO_THROW(listener()) << thrower.message;
        EXPECT_TRUE(Exceptions().empty()) << thrower.message;
        engine.RunFrame();
        auto raised = Exceptions();
        ASSERT_EQ(raised.size(), 1u) << thrower.message;
        EXPECT_NE(raised[0].find("System.InvalidOperationException: " + std::string(thrower.message)),
                  std::string::npos)
            << raised[0];
        // The second thrower expects an empty log before its frame and exactly one entry after it,
        // so the first one's entry is removed.
        log.Clear();
    }
}

TEST_F(DelegateRegistrationsTest, TimersRunScriptCallbacksThroughTheDetachedConvertor) {
    Call("StartTimers");
    // Before any frame has run only the cancelling has been recorded; starting a timer does not
    // call it.
    EXPECT_EQ(Seen(), "cancel True False");
    engine.RunFrame();  // the timers are due; the thrower's exception is queued for the next dispatch
    EXPECT_EQ(Seen(), "cancel True False|threw timer|timer ran");
    // A second frame is needed because the exception was queued while the first was running its
    // timers. The other timer had already run in that first frame, unharmed by the throw.
    engine.RunFrame();
    auto raised = Exceptions();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_NE(raised[0].find("timer"), std::string::npos);
}

TEST_F(DelegateRegistrationsTest, AnAssetCompletionReachesTheScriptInALaterFrame) {
    engine::SceneObject::Create("Assets")
        ->AddComponent<assets::AssetsBehaviour>();  // finishes asynchronous loads
    base::WriteFileAtomic(folder / "Assets/Greeting.txt", "hello there");
    Call("LoadText", {std::string("Assets/Greeting.txt")});
    // The completion is not called from within the load request, so nothing is recorded until
    // frames run.
    EXPECT_EQ(Seen(), "");
    // Frames run until something is recorded, five at most. The test thus does not depend on the
    // exact frame, and a completion that never comes fails the comparison below instead of
    // hanging.
    for (int frame = 0; frame < 5 && Seen().empty(); ++frame) engine.RunFrame();
    EXPECT_EQ(Seen(), "loaded Assets/Greeting.txt [] True hello there");
    Call("Clear");
    Call("LoadText", {std::string("Assets/Missing.txt")});
    for (int frame = 0; frame < 5 && Seen().empty(); ++frame) engine.RunFrame();
    // A missing file still completes, with the error text between the brackets that were empty for
    // the good file. Only the start of the record is compared.
    EXPECT_EQ(Seen().rfind("loaded Assets/Missing.txt [error! file not exist:Assets/Missing.txt] True", 0),
              0u)
        << Seen();
}

TEST_F(DelegateRegistrationsTest, TheDispatcherRunsScriptWorkAsAnObjectAction) {
    // The sample game's entry queued its work through Loom with that signature.
    for (int frame = 0; frame < 3; ++frame) engine.RunFrame();
    EXPECT_FALSE(EntriesStartingWith("[Rovane] HotUpdateScripts: queued work ran with first frame").empty());
}

}  // namespace

}  // namespace rovane::script
