// Calls into script methods run in the method's own domain, whatever domain is
// current when the entry is made or called, and leave the caller's domain current.
#include <gtest/gtest.h>

#include "script/runtime/detail/mono_support.h"
#include "script/runtime/domain.h"
#include "script/runtime/script_method.h"
#include "script/runtime/script_thunk.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

// Where an entry is made or called from, seen from the domain that owns the methods: the runtime's
// root domain, the owning domain itself, or a second domain with the same fixture types.
enum class Where { Root, Own, Other };

const char* NameOf(Where where) {
    switch (where) {
        case Where::Root:
            return "root";
        case Where::Own:
            return "own";
        default:
            return "other";
    }
}

// Both domains hold their own copy of the statics of Fixtures.Counter. Methods are taken from
// `own` alone, so a call that ran against the wrong statics would show up as a wrong count in one
// of the two.
class DomainCallsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        own = rovane::test_support::FixtureDomain("Own");
        other = rovane::test_support::FixtureDomain("Other");
    }

    MonoDomain* Native(Where where) const {
        switch (where) {
            case Where::Root:
                return script::Runtime::Get().RootDomain();
            case Where::Own:
                return own->Native();
            default:
                return other->Native();
        }
    }

    // The empty object passed to GetField selects the static field, read from the domain given
    // here and not from the current one.
    static int32_t Count(script::Domain& domain) {
        return std::get<int32_t>(domain.FindType("Fixtures.Counter")->GetField({}, "count"));
    }

    script::ScriptMethod Method(const char* name) const {
        return *script::ScriptMethod::Find(*own->FindType("Fixtures.Counter"), name, 0);
    }

    std::shared_ptr<script::Domain> own;
    std::shared_ptr<script::Domain> other;
};

TEST_F(DomainCallsTest, ThunksAndMethodsRunAgainstTheirOwnDomainsStatics) {
    const Where places[] = {Where::Root, Where::Own, Where::Other};
    // All nine pairs of making place and calling place are tried, including those where neither is
    // the owning domain.
    for (Where made : places) {
        for (Where called : places) {
            SCOPED_TRACE(std::string("made in ") + NameOf(made) + ", called in " + NameOf(called));
            // The domains live on through all nine rounds, so without this reset the second round
            // would find 200 where 100 is expected.
            Method("Reset").Invoke({});
            // Optionals let the entries be made inside the first scope and still exist in the
            // second, where a different domain may be current.
            std::optional<script::ScriptThunk<void()>> increment;
            std::optional<script::ScriptThunk<MonoString*()>> domainName;
            std::optional<script::ScriptMethod> value;
            {
                script::detail::DomainScope scope(Native(made));
                increment.emplace(Method("Increment"));
                domainName.emplace(Method("DomainName"));
                value.emplace(Method("Value"));
            }
            {
                script::detail::DomainScope scope(Native(called));
                // Many calls in a row would also expose a domain switch that is right only for the
                // first call.
                for (int i = 0; i < 100; ++i) (*increment)();
                EXPECT_EQ(std::get<int32_t>(value->Invoke({})), 100);
                EXPECT_EQ(script::detail::ToUtf8((*domainName)()), "Own");
                // The caller's domain is current again after each call.
                EXPECT_EQ(mono_domain_get(), Native(called));
            }
            // The totals are read again outside both scopes: all 100 increments landed in the
            // owning domain and none in the other.
            EXPECT_EQ(Count(*own), 100);
            EXPECT_EQ(Count(*other), 0);
        }
    }
}

}  // namespace

}  // namespace rovane::script
