// A delegate convertor accepts a wrapped script delegate only when its
// parameter and result types are the types the native delegate type's
// signature names: compared as types (generic lists, nested lists, arrays,
// script instances), not by their number or their texts.
#include <gtest/gtest.h>

#include <functional>

#include "script/runtime/delegate_manager.h"
#include "script/runtime/detail/signature_types.h"
#include "script/runtime/script_method.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

using O = script::ScriptObject;
using OneFn = std::function<void(O)>;
using IntObjectFn = std::function<void(int32_t, O)>;
using CompareFn = std::function<int32_t(O, O)>;
using PredicateFn = std::function<bool(O)>;

// A std::string, so that it can be joined with literals into generic names such as the list of
// instances below.
const std::string INSTANCE(script::INSTANCE_TYPE);
const std::string INT_LIST = "System.Collections.Generic.List`1<System.Int32>";

// SetUp gives the domain a signature and a convertor for each "Shape." type; the tests then hand
// it delegates made by script factories and look at whether the conversion is accepted.
class DelegateSignaturesTest : public ::testing::Test {
  protected:
    // The native types have to come first: the loop further down dereferences what Find returns
    // for their names, and a convertor is refused for a name that is no registered delegate type.
    void SetUp() override {
        script::Runtime& runtime = rovane::test_support::StartScriptRuntime();
        script::NativeTypeRegistry& types = runtime.NativeTypes();
        types.RegisterDelegateType<IntObjectFn>("Shape.IntObject", {"System.Int32", "System.Object"});
        // The six types made with OneFn are the same type in C++, so a convertor cannot tell them
        // apart by its template argument. Only the parameter names given here separate them.
        types.RegisterDelegateType<OneFn>("Shape.IntList", {INT_LIST});
        types.RegisterDelegateType<OneFn>("Shape.IntListList",
                                          {"System.Collections.Generic.List`1<" + INT_LIST + ">"});
        types.RegisterDelegateType<OneFn>("Shape.InstanceList",
                                          {"System.Collections.Generic.List`1<" + INSTANCE + ">"});
        types.RegisterDelegateType<OneFn>("Shape.Instance", {INSTANCE});
        types.RegisterDelegateType<OneFn>("Shape.Object", {"System.Object"});
        types.RegisterDelegateType<OneFn>("Shape.ObjectArray", {"System.Object[]"});
        types.RegisterDelegateType<CompareFn>("Shape.InstanceCompare", {INSTANCE, INSTANCE}, "System.Int32");
        types.RegisterDelegateType<PredicateFn>("Shape.IntListPredicate", {INT_LIST}, "System.Boolean");
        domain = rovane::test_support::FixtureDomain("Shapes");
        script::DelegateManager& delegates = domain->Delegates();
        for (const char* name : {"Shape.IntList", "Shape.IntListList", "Shape.InstanceList", "Shape.Instance",
                                 "Shape.Object", "Shape.ObjectArray"}) {
            // The signature is registered with the domain as well, because a conversion without it
            // throws the same std::invalid_argument as a mismatch. With it in place, a refusal in
            // the tests comes from the delegate's types.
            delegates.RegisterMethodDelegate(types.Find(name)->parameters);
            delegates.RegisterDelegateConvertor<OneFn>(name, Forward<void, O>());
        }
        delegates.RegisterMethodDelegate({"System.Int32", "System.Object"});
        delegates.RegisterDelegateConvertor<IntObjectFn>("Shape.IntObject", Forward<void, int32_t, O>());
        // A function delegate's list ends with its result type: this one takes two instances and
        // returns an Int32. RegisterDelegateType above takes the result as a separate argument
        // instead.
        delegates.RegisterFunctionDelegate({INSTANCE, INSTANCE, "System.Int32"});
        delegates.RegisterDelegateConvertor<CompareFn>("Shape.InstanceCompare", Forward<int32_t, O, O>());
        delegates.RegisterFunctionDelegate({INT_LIST, "System.Boolean"});
        delegates.RegisterDelegateConvertor<PredicateFn>("Shape.IntListPredicate", Forward<bool, O>());
    }

    // Makes a convertor whose native function ignores the wrapped delegate and returns a default
    // value. That is enough here, since the tests ask only whether a conversion succeeds and do
    // not call the result.
    template <typename R, typename... A>
    static std::function<std::function<R(A...)>(const script::ScriptDelegate&)> Forward() {
        return [](const script::ScriptDelegate&) { return std::function<R(A...)>([](A...) { return R(); }); };
    }

    // Runs a factory method without parameters on Fixtures.Shapes and wraps the delegate object it
    // returns. The name must exist there, as the lookup result is dereferenced unchecked, and
    // std::get throws if the result is not an object.
    script::ScriptDelegate Made(const char* factory) {
        auto method = script::ScriptMethod::Find(*domain->FindType("Fixtures.Shapes"), factory, 0);
        return script::ScriptDelegate(std::get<O>(method->Invoke({})));
    }

    // Whether the convertor of `nativeType` takes the delegate made by `factory`.
    template <typename F>
    bool Converts(const char* nativeType, const char* factory) {
        // Only std::invalid_argument counts as a refusal. Another exception leaves this helper and
        // fails the test, so a broken factory or a script error is not mistaken for a rejected
        // signature. An empty function counts as not converted.
        try {
            return static_cast<bool>(domain->Delegates().ConvertToDelegate<F>(nativeType, Made(factory)));
        } catch (const std::invalid_argument&) {
            return false;
        }
    }

    std::shared_ptr<script::Domain> domain;
};

TEST_F(DelegateSignaturesTest, TheWrappedDelegateMustHaveTheNamedTypes) {
    // The function type is a template argument of Converts and so fixed at compile time; keeping a
    // pointer to the right instantiation in each row lets rows with different function types share
    // one loop.
    struct Case {
        const char* nativeType;
        const char* factory;
        bool accepted;
        bool (DelegateSignaturesTest::*converts)(const char*, const char*);
    };
    auto one = &DelegateSignaturesTest::Converts<OneFn>;
    // Each native type has one accepted delegate beside the refused ones, so a convertor that
    // refused everything would fail too. The list rows differ only in the element type or the
    // nesting: a List of Int32 is refused where a List of such Lists is named.
    const Case cases[] = {
        {"Shape.IntObject", "IntObject", true, &DelegateSignaturesTest::Converts<IntObjectFn>},
        {"Shape.IntObject", "IntString", false, &DelegateSignaturesTest::Converts<IntObjectFn>},
        {"Shape.IntObject", "IntObjectInt", false, &DelegateSignaturesTest::Converts<IntObjectFn>},
        {"Shape.IntObject", "IntToObject", false, &DelegateSignaturesTest::Converts<IntObjectFn>},
        {"Shape.IntList", "IntList", true, one},
        {"Shape.IntList", "StringList", false, one},
        {"Shape.IntList", "ObjectList", false, one},
        {"Shape.IntList", "OneObject", false, one},
        {"Shape.IntListList", "IntListList", true, one},
        {"Shape.IntListList", "IntList", false, one},
        {"Shape.InstanceList", "CreatureList", true, one},
        {"Shape.InstanceList", "ObjectList", false, one},
        {"Shape.Instance", "OneCreature", true, one},
        {"Shape.Instance", "OneObject", false, one},
        {"Shape.Instance", "OneSceneObject", false, one},  // an API type is no script instance
        {"Shape.Object", "OneObject", true, one},
        {"Shape.Object", "OneCreature", false, one},  // a type, not what it may be assigned to
        {"Shape.ObjectArray", "ObjectArray", true, one},
        {"Shape.ObjectArray", "StringArray", false, one},
        {"Shape.ObjectArray", "OneObject", false, one},
        {"Shape.InstanceCompare", "CompareCreatures", true, &DelegateSignaturesTest::Converts<CompareFn>},
        {"Shape.InstanceCompare", "NameCreatures", false, &DelegateSignaturesTest::Converts<CompareFn>},
        {"Shape.IntListPredicate", "IntListPredicate", true, &DelegateSignaturesTest::Converts<PredicateFn>},
        {"Shape.IntListPredicate", "IntListCount", false, &DelegateSignaturesTest::Converts<PredicateFn>},
    };
    for (const Case& c : cases) {
        // Twice: the second answer comes from what the first one learned.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ((this->*c.converts)(c.nativeType, c.factory), c.accepted)
                << c.nativeType << " with " << c.factory << ", round " << round;
        }
    }
}

// A refusal has to be useful to whoever reads it: the text must hold the native type's name, the
// parameter type it wants and the String type found in the delegate's own list.
TEST_F(DelegateSignaturesTest, TheRefusalNamesBothSignatures) {
    try {
        domain->Delegates().ConvertToDelegate<OneFn>("Shape.IntList", Made("StringList"));
        FAIL() << "accepted";
    } catch (const std::invalid_argument& error) {
        std::string text = error.what();
        EXPECT_NE(text.find("Shape.IntList"), std::string::npos) << text;
        EXPECT_NE(text.find(INT_LIST), std::string::npos) << text;
        EXPECT_NE(text.find("System.String"), std::string::npos) << text;
    }
}

TEST_F(DelegateSignaturesTest, NamesThatCannotBeReadAreRefused) {
    script::ScriptDelegate made = Made("IntList");
    // The type under test comes from a real delegate: the first parameter of its Invoke method,
    // here a List of Int32. The iterator must start as null for mono_signature_get_params to
    // return the first parameter.
    MonoMethod* invoke = mono_get_delegate_invoke(mono_object_get_class(made.Object().Get()));
    void* iterator = nullptr;
    MonoType* type = mono_signature_get_params(mono_method_signature(invoke), &iterator);
    // These are malformed rather than merely different: an empty text, brackets left open, an
    // arity of 2 with one argument, a surplus closing bracket, an empty argument. They must throw,
    // since answering false would hide a mistyped registration as an ordinary mismatch.
    for (const char* bad : {"", "List`1<", "List`2<System.Int32>", "System.Int32[", "A<B>>", "A<,B>"}) {
        EXPECT_THROW(script::detail::TypeIsNamed(*domain, type, bad), std::invalid_argument) << bad;
    }
    // Spelling may vary without changing the type: the arity mark can be left out, and spaces
    // around an argument do not count.
    EXPECT_TRUE(script::detail::TypeIsNamed(*domain, type, "System.Collections.Generic.List<System.Int32>"));
    EXPECT_TRUE(
        script::detail::TypeIsNamed(*domain, type, "System.Collections.Generic.List`1< System.Int32 >"));
    // A well-formed name whose type cannot be found is just no match, so the answer is false and
    // not an exception.
    EXPECT_FALSE(
        script::detail::TypeIsNamed(*domain, type, "System.Collections.Generic.List`1<Missing.Type>"));
}

}  // namespace

}  // namespace rovane::script
