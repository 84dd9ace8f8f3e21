// The registration rules a domain follows: signatures appended without
// repeats, one delegate convertor per native type (last wins, non-delegate
// types refused), redirections first-wins, one value-type binder per type, one
// cross-binding adaptor per base type.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "script/api/call_binding_table.h"
#include "script/api/managed_error.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/domain.h"
#include "script/runtime/script_exception.h"
#include "script/runtime/script_method.h"
#include "script/runtime/thread_attachment.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

using RecordFn = std::function<void(int32_t, script::ScriptObject)>;
using CompareFn = std::function<int32_t(int32_t, int32_t)>;

// Each test works on a domain from SetUp with no signatures, convertors, redirections, binders or
// adaptors registered by the test yet, since first-wins and no-repeat rules can only be seen from
// a known start.
class RegistrationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        script::Runtime& runtime = rovane::test_support::StartScriptRuntime();
        runtime.NativeTypes().RegisterDelegateType<RecordFn>("Test.Record",
                                                             {"System.Int32", "System.Object"});
        runtime.NativeTypes().RegisterDelegateType<CompareFn>(
            "Test.Compare", {"System.Int32", "System.Int32"}, "System.Int32");
        // A native type that is known but is no delegate type, for the refusal that differs from
        // an unknown name.
        runtime.NativeTypes().RegisterType("Test.PlainRecord");
        domain = rovane::test_support::FixtureDomain();
    }

    // Runs a factory without parameters on Fixtures.Callbacks and wraps the delegate it returns.
    // The factory must exist, because the lookup results are dereferenced unchecked.
    script::ScriptDelegate Made(const char* factory) {
        auto method = script::ScriptMethod::Find(*domain->FindType("Fixtures.Callbacks"), factory, 0);
        return script::ScriptDelegate(std::get<script::ScriptObject>(method->Invoke({})));
    }

    // Asks the script side how many calls its recorder has seen, which proves that a native call
    // really arrived there.
    int32_t SeenCount() {
        auto method = script::ScriptMethod::Find(*domain->FindType("Fixtures.Callbacks"), "SeenCount", 0);
        return std::get<int32_t>(method->Invoke({}));
    }

    // Builds a convertor that raises *made for every conversion, so a test can tell which of two
    // convertors was used. The counter is held by pointer and must outlive the convertor.
    static std::function<RecordFn(const script::ScriptDelegate&)> Forwarding(int* made) {
        return [made](const script::ScriptDelegate& wrapped) -> RecordFn {
            ++*made;
            // The wrapped delegate is captured by value: the native function may be called long
            // after the conversion's argument is gone.
            return [wrapped](int32_t number, script::ScriptObject value) { wrapped.Invoke({number, value}); };
        };
    }

    std::shared_ptr<script::Domain> domain;
};

// The result says whether the signature was new. A repeat returns false and leaves the list alone,
// as the two lists checked at the end show.
TEST_F(RegistrationsTest, SignaturesAreAppendedWithoutRepeats) {
    script::DelegateManager& delegates = domain->Delegates();
    EXPECT_TRUE(delegates.RegisterMethodDelegate({"System.Int32", "System.Object"}));
    EXPECT_TRUE(delegates.RegisterMethodDelegate({"System.String"}));
    EXPECT_FALSE(delegates.RegisterMethodDelegate({"System.Int32", "System.Object"}));
    EXPECT_TRUE(
        delegates.RegisterFunctionDelegate({"System.Int32", "System.Object"}));  // a function is another kind
    EXPECT_FALSE(delegates.RegisterFunctionDelegate({"System.Int32", "System.Object"}));
    // A function delegate's list ends with its result type, so an empty list names no signature at
    // all. An empty list would not even say what is returned.
    EXPECT_THROW(delegates.RegisterFunctionDelegate({}), std::invalid_argument);
    using Signatures = std::vector<std::vector<std::string>>;
    // Signatures are kept in the order in which they were registered, and the two kinds in
    // separate lists.
    EXPECT_EQ(delegates.MethodDelegates(),
              (Signatures{{"System.Int32", "System.Object"}, {"System.String"}}));
    EXPECT_EQ(delegates.FunctionDelegates(), (Signatures{{"System.Int32", "System.Object"}}));
}

TEST_F(RegistrationsTest, ConvertorsNeedADelegateType) {
    script::DelegateManager& delegates = domain->Delegates();
    int made = 0;
    EXPECT_THROW(delegates.RegisterDelegateConvertor<RecordFn>("Test.PlainRecord", Forwarding(&made)),
                 std::invalid_argument);
    EXPECT_THROW(delegates.RegisterDelegateConvertor<RecordFn>("Test.Unknown", Forwarding(&made)),
                 std::invalid_argument);
    // Registered as a delegate type of another function type.
    EXPECT_THROW(delegates.RegisterDelegateConvertor<RecordFn>("Test.Compare", Forwarding(&made)),
                 std::invalid_argument);
    // A refused registration must leave nothing behind: after the throws neither type has a
    // convertor.
    EXPECT_FALSE(delegates.HasDelegateConvertor("Test.PlainRecord"));
    EXPECT_FALSE(delegates.HasDelegateConvertor("Test.Compare"));
}

// Having a convertor is not enough. The domain must also know the delegate's signature, so the
// same conversion fails first and succeeds once RegisterMethodDelegate has been called.
TEST_F(RegistrationsTest, TheLastConvertorWinsAndNeedsItsSignature) {
    script::DelegateManager& delegates = domain->Delegates();
    int first = 0;
    int second = 0;
    delegates.RegisterDelegateConvertor<RecordFn>("Test.Record", Forwarding(&first));
    delegates.RegisterDelegateConvertor<RecordFn>("Test.Record", Forwarding(&second));
    script::ScriptDelegate recorder = Made("MakeRecorder");
    EXPECT_THROW(delegates.ConvertToDelegate<RecordFn>("Test.Record", recorder), std::invalid_argument);

    delegates.RegisterMethodDelegate({"System.Int32", "System.Object"});
    RecordFn native = delegates.ConvertToDelegate<RecordFn>("Test.Record", recorder);
    // Registering a second convertor replaced the first, which never runs. The failed attempt
    // above did not run the second one either, or its count would be 2.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    native(7, script::ScriptObject());
    EXPECT_EQ(SeenCount(), 1);
    // The function type asked for must be the one "Test.Record" was registered with, even though
    // the name and the delegate are valid.
    EXPECT_THROW(delegates.ConvertToDelegate<CompareFn>("Test.Record", recorder), std::invalid_argument);
}

TEST_F(RegistrationsTest, ConvertedDelegatesRunOnOtherThreadsAndReturnResults) {
    script::DelegateManager& delegates = domain->Delegates();
    // Two parameters and the result, all Int32: the last name in the list is what the delegate
    // returns.
    delegates.RegisterFunctionDelegate({"System.Int32", "System.Int32", "System.Int32"});
    delegates.RegisterDelegateConvertor<CompareFn>(
        "Test.Compare", [](const script::ScriptDelegate& wrapped) -> CompareFn {
            return [wrapped](int32_t a, int32_t b) { return std::get<int32_t>(wrapped.Invoke({a, b})); };
        });
    CompareFn compare = delegates.ConvertToDelegate<CompareFn>("Test.Compare", Made("MakeComparer"));
    EXPECT_EQ(compare(1, 2), -1);
    int32_t fromThread = 0;
    // Starts as true, so that the final check can pass only if the worker has run and stored
    // false.
    bool attachedAfter = true;
    // This thread is not attached to the script runtime when it starts. The call has to attach it,
    // run the delegate and detach it again, because the thread ends straight afterwards.
    std::thread worker([&] {
        fromThread = compare(5, 2);
        attachedAfter = script::ThreadAttachment::IsThreadAttached();
    });
    worker.join();
    EXPECT_EQ(fromThread, 1);
    EXPECT_FALSE(attachedAfter);  // attached for the call only
}

// The exception crosses from script to native code through the convertor's own lambda and keeps
// its type and message; the 3 in the text shows that the argument got through as well.
TEST_F(RegistrationsTest, ScriptFailuresInsideAConvertedDelegateReachTheNativeCaller) {
    script::DelegateManager& delegates = domain->Delegates();
    delegates.RegisterMethodDelegate({"System.Int32", "System.Object"});
    int made = 0;
    delegates.RegisterDelegateConvertor<RecordFn>("Test.Record", Forwarding(&made));
    RecordFn native = delegates.ConvertToDelegate<RecordFn>("Test.Record", Made("MakeThrower"));
    try {
        native(3, script::ScriptObject());
        FAIL() << "no exception";
    } catch (const script::ScriptException& error) {
        EXPECT_EQ(error.Message(), "callback failed 3");
    }
}

// The handlers are plain functions and cannot capture anything, so they record their calls here.
// The list outlives a single test, and a test that reads it has to clear it first.
std::vector<std::string> handled;

void FirstHandler(MonoObject* message) {
    handled.push_back("first " + script::detail::ObjectText(message));
}
void SecondHandler(MonoObject* message) {
    handled.push_back("second " + script::detail::ObjectText(message));
}
// Throws an error that names its managed type, which is the type the script side must then see.
void ThrowingHandler(MonoObject*) {
    throw script::ManagedError("System", "NullReferenceException", "no scene object");
}
// Throws an ordinary C++ exception, for which the managed type has to be chosen by the runtime
// side.
void FailingHandler(MonoObject*) {
    throw std::runtime_error("native trouble");
}
// The parameter matches Debug::Log but the result does not: Log returns nothing. It exists only to
// be refused.
float WrongShape(MonoObject*) {
    return 0;
}

TEST_F(RegistrationsTest, TheFirstRedirectionWins) {
    handled.clear();
    // The boolean tells whether the handler was taken. The second registration is answered with
    // false and not with an exception, so a later group of bindings can be added without checking
    // first what is there.
    EXPECT_TRUE(domain->RegisterMethodRedirection("Rovane.Engine.Debug::Log",
                                                  script::RedirectionHandler::Of(&FirstHandler)));
    EXPECT_FALSE(domain->RegisterMethodRedirection("Rovane.Engine.Debug::Log",
                                                   script::RedirectionHandler::Of(&SecondHandler)));
    script::InitializeCallBindings(*domain, script::EngineCallBindings());  // the generated ones come last
    auto print = script::ScriptMethod::Find(*domain->FindType("Fixtures.Calls"), "Print", 1);
    // Print is given an integer and its text reaches the handler as "42". A single entry in the
    // list also shows that no second handler ran after the first.
    print->Invoke({}, {int32_t{42}});
    EXPECT_EQ(handled, std::vector<std::string>{"first 42"});
    EXPECT_EQ(*domain->FindRedirection("Rovane.Engine.Debug::Log"),
              script::RedirectionHandler::Of(&FirstHandler));
}

// A redirection must name a method the API has, and its handler must have that method's shape.
// Both are checked at registration, so a mistake appears there and not in the middle of a script
// call.
TEST_F(RegistrationsTest, RedirectionsAreCheckedAgainstTheApi) {
    EXPECT_THROW(domain->RegisterMethodRedirection("Rovane.Engine.Debug::Shout",
                                                   script::RedirectionHandler::Of(&FirstHandler)),
                 std::invalid_argument);
    EXPECT_THROW(domain->RegisterMethodRedirection("Rovane.Engine.Debug::Log",
                                                   script::RedirectionHandler::Of(&WrongShape)),
                 std::invalid_argument);
    // The refused handler is not kept, which leaves the place free for a correct one.
    EXPECT_EQ(domain->FindRedirection("Rovane.Engine.Debug::Log"), nullptr);
}

// A C++ exception must not unwind through managed frames, so it is turned into a managed one at
// the boundary. An error that names its type keeps it, and other native exceptions arrive as
// InvalidOperationException.
TEST_F(RegistrationsTest, NativeFailuresBecomeManagedExceptions) {
    struct Case {
        void (*handler)(MonoObject*);
        const char* typeName;
        const char* message;
    };
    const Case cases[] = {
        {&ThrowingHandler, "System.NullReferenceException", "no scene object"},
        {&FailingHandler, "System.InvalidOperationException", "native trouble"},
    };
    for (const Case& c : cases) {
        // The first redirection wins for the life of a domain, so the second row needs a new
        // domain to get its own handler in.
        auto fresh = rovane::test_support::FixtureDomain();
        fresh->RegisterMethodRedirection("Rovane.Engine.Debug::Log",
                                         script::RedirectionHandler::Of(c.handler));
        auto print = script::ScriptMethod::Find(*fresh->FindType("Fixtures.Calls"), "Print", 1);
        try {
            print->Invoke({}, {std::string("x")});
            // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining row is still
            // tried.
            ADD_FAILURE() << c.typeName << " not raised";
        } catch (const script::ScriptException& error) {
            EXPECT_EQ(error.TypeName(), c.typeName);
            EXPECT_NE(error.Message().find(c.message), std::string::npos) << error.Message();
        }
    }
}

// An API method without a handler raises an exception in the script that names the method, so the
// omission is reported where the call is made.
TEST_F(RegistrationsTest, ACallWithoutHandlerFailsInTheScript) {
    auto print = script::ScriptMethod::Find(*domain->FindType("Fixtures.Calls"), "Print", 1);
    try {
        print->Invoke({}, {std::string("x")});
        FAIL() << "no exception";
    } catch (const script::ScriptException& error) {
        EXPECT_NE(error.Message().find("Rovane.Engine.Debug::Log has no handler"), std::string::npos)
            << error.Message();
    }
}

// Adds one to an outside counter whenever the domain asks it to register its redirections. The
// counter is held by pointer because the domain owns the binder and the test can no longer look
// inside it.
class CountingBinder : public script::ValueTypeBinder {
  public:
    explicit CountingBinder(int* registrations) : _registrations(registrations) {}
    void RegisterRedirections(script::Domain&) override { ++*_registrations; }

  private:
    int* _registrations;
};

TEST_F(RegistrationsTest, OneValueTypeBinderPerType) {
    int first = 0;
    int second = 0;
    EXPECT_TRUE(
        domain->RegisterValueTypeBinder("Rovane.Engine.Vector3", std::make_unique<CountingBinder>(&first)));
    EXPECT_FALSE(
        domain->RegisterValueTypeBinder("Rovane.Engine.Vector3", std::make_unique<CountingBinder>(&second)));
    // The refused binder was never asked to register anything, so it cannot have left redirections
    // behind in the domain.
    EXPECT_EQ(first, 1);  // registered its redirections at once
    EXPECT_EQ(second, 0);
    EXPECT_NE(domain->FindValueTypeBinder("Rovane.Engine.Vector3"), nullptr);
    EXPECT_EQ(domain->FindValueTypeBinder("Rovane.Engine.Vector2"), nullptr);
}

// An adaptor that only carries two names: the base type is the key it is registered under, and the
// adaptor type tells two adaptors for one base apart.
class NamedAdaptor : public script::CrossBindingAdaptor {
  public:
    NamedAdaptor(std::string base, std::string adaptor)
        : _base(std::move(base)), _adaptor(std::move(adaptor)) {}
    std::string BaseCLRType() const override { return _base; }
    std::string AdaptorType() const override { return _adaptor; }
    std::shared_ptr<script::CrossBindingInstance> CreateCLRInstance(script::Domain&,
                                                                    const script::ScriptObject&) override {
        // Registration and lookup do not need an instance, so none is made.
        return nullptr;
    }

  private:
    std::string _base;
    std::string _adaptor;
};

TEST_F(RegistrationsTest, OneCrossBindingAdaptorPerBaseType) {
    EXPECT_TRUE(domain->RegisterCrossBindingAdaptor(std::make_shared<NamedAdaptor>("Base", "First")));
    EXPECT_FALSE(domain->RegisterCrossBindingAdaptor(std::make_shared<NamedAdaptor>("Base", "Second")));
    EXPECT_TRUE(domain->RegisterCrossBindingAdaptor(std::make_shared<NamedAdaptor>("Other", "Third")));
    // The adaptor registered first is still the one found; "Second" was refused although it is a
    // different object with a different adaptor type. An unknown base gives null.
    EXPECT_EQ(domain->FindCrossBindingAdaptor("Base")->AdaptorType(), "First");
    EXPECT_EQ(domain->FindCrossBindingAdaptor("Missing"), nullptr);
}

}  // namespace

}  // namespace rovane::script
