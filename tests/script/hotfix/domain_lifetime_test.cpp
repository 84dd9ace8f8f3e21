// What a second load leaves of the first: the first domain keeps working once
// nothing but the runtime refers to it, and the main thread stays in the
// latest game's domain, switching only for calls into another one.
#include <gtest/gtest.h>

#include "script/runtime/detail/mono_support.h"
#include "script/runtime/script_method.h"
#include "script/runtime/script_thunk.h"
#include "tests/script/hotfix/hotfix_fixture.h"

namespace rovane::script {

namespace {

class DomainLifetimeTest : public script::test::HotfixTest {
  protected:
    // Loads the sample game again through a second start-up behaviour.
    void LoadAgain() {
        Init* second = engine::SceneObject::Create("Launcher2")->AddComponent<Init>();
        second->Key = script::test::KEY;
        second->Load();
        ASSERT_TRUE(Init::Inited);
    }

    size_t QueuedWorkLines() {
        return EntriesStartingWith("[Rovane] HotUpdateScripts: queued work ran with first frame\n").size();
    }
};

TEST_F(DomainLifetimeTest, AnEarlierDomainKeepsWorkingWhenItsLastReferenceGoes) {
    PrepareBundleMode();
    init->Load();  // queues work for the next frame in the first domain
    MonoDomain* firstNative = Init::appdomain->Native();
    std::weak_ptr<script::Domain> first = Init::appdomain;
    LoadAgain();  // replaces Init::appdomain and queues work in the second domain
    EXPECT_NE(Init::appdomain->Native(), firstNative);

    // Both domains' queued work runs in the same frame: the first one's log
    // calls still reach their handlers and nothing is dropped.
    engine.RunFrame();
    EXPECT_EQ(QueuedWorkLines(), 2u);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    EXPECT_TRUE(EntriesStartingWith("[Rovane Error]").empty());

    // Its redirections serve calls made into it later on.
    ASSERT_FALSE(first.expired());
    script::Domain* kept = script::Runtime::Get().FindDomain(firstNative);
    ASSERT_NE(kept, nullptr);
    log.Clear();
    EXPECT_TRUE(kept->Invoke(Init::ENTRY_TYPE, Init::ENTRY_METHOD));
    auto lines = EntriesStartingWith("[Rovane] HotUpdateScripts: RunGame\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("at HotUpdateScripts.Program:RunGame ()"), std::string::npos) << lines[0];
    EXPECT_EQ(std::get<int32_t>(kept->FindType(Init::ENTRY_TYPE)->GetField({}, "runCount")), 2);
    EXPECT_EQ(RunCount(), 1);  // the second domain's own count
}

TEST_F(DomainLifetimeTest, TheMainThreadStaysInTheGamesDomainAndSwitchesOnlyForAnotherOne) {
    PrepareBundleMode();
    init->Load();
    ASSERT_TRUE(Init::Inited);
    EXPECT_EQ(mono_domain_get(), Init::appdomain->Native());
    std::shared_ptr<script::Domain> first = Init::appdomain;
    auto firstEntry = *script::ScriptMethod::Find(*first->FindType(Init::ENTRY_TYPE), "RunGame", 0);

    LoadAgain();
    std::shared_ptr<script::Domain> game = Init::appdomain;
    EXPECT_EQ(mono_domain_get(), game->Native());
    auto entry = *script::ScriptMethod::Find(*game->FindType(Init::ENTRY_TYPE), "RunGame", 0);
    script::ScriptThunk<void()> thunk(entry);

    // Calls into the current domain switch nothing.
    uint64_t before = script::detail::DomainScope::SwitchesOnThisThread();
    thunk();
    entry.Invoke({});
    EXPECT_TRUE(game->Invoke(Init::ENTRY_TYPE, Init::ENTRY_METHOD));
    EXPECT_EQ(script::detail::DomainScope::SwitchesOnThisThread(), before);
    EXPECT_EQ(RunCount(), 4);

    // A call into the earlier domain switches in and back.
    script::ScriptThunk<void()> firstThunk(firstEntry);
    before = script::detail::DomainScope::SwitchesOnThisThread();
    firstThunk();
    firstEntry.Invoke({});
    EXPECT_EQ(script::detail::DomainScope::SwitchesOnThisThread(), before + 4);
    EXPECT_EQ(mono_domain_get(), game->Native());
    EXPECT_EQ(std::get<int32_t>(first->FindType(Init::ENTRY_TYPE)->GetField({}, "runCount")), 3);
    EXPECT_EQ(RunCount(), 4);
}

}  // namespace

}  // namespace rovane::script
