// Reloading changed scripts while the game plays: two editions of the same
// behaviours (managed/reload_test/v1 and v2), the first running on scene
// objects for a few frames, then the second loaded by ScriptReload. The
// behaviours stay on their objects and keep their state; the life-cycle around
// the swap is OnDisable (old), OnEnable and OnReload (new), never a second
// Awake or Start; the old routines stop. An image that cannot be loaded
// changes nothing.
#include "script/hotfix/script_reload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene_object.h"
#include "script/hotfix/behaviour_adapter.h"
#include "script/hotfix/init.h"
#include "tests/script/hotfix/hotfix_fixture.h"

namespace rovane::script::test {
namespace {

class ScriptReloadTest : public HotfixTest {
  protected:
    void SetUp() override {
        PrepareDevelopmentMode();
        init->Load();
        ASSERT_TRUE(Init::Inited);
        Init::appdomain->LoadAssembly(rovane::test_support::ReadManaged("ReloadFixtures_v1.dll"),
                                      rovane::test_support::ReadManaged("ReloadFixtures_v1.dll.mdb"));
        CallScript("ReloadFixtures.Stage", "Build");
        Frame(3);
        log.Clear();
    }

    void Frame(int count) {
        for (int i = 0; i < count; ++i) {
            clock->Advance(engine.fixedDeltaTime);
            engine.RunFrame();
        }
    }

    static BehaviourAdapter::Adaptor* AdaptorOn(const char* object) {
        engine::SceneObject* found = engine::SceneObject::Find(object);
        return found ? found->GetComponent<BehaviourAdapter::Adaptor>() : nullptr;
    }

    // The first lines of the framework log's entries (without the call
    // stack) that start with `prefix`.
    std::vector<std::string> Printed(const std::string& prefix) {
        std::vector<std::string> lines;
        for (const auto& entry : log.Entries()) {
            const std::string line = entry.text.substr(0, entry.text.find('\n'));
            if (line.rfind("[Rovane] " + prefix, 0) == 0) lines.push_back(line.substr(9));
        }
        return lines;
    }

    static ScriptReload::Outcome ReloadSecondEdition() {
        const std::string image = rovane::test_support::ReadManaged("ReloadFixtures_v2.dll");
        const std::string symbols = rovane::test_support::ReadManaged("ReloadFixtures_v2.dll.mdb");
        return ScriptReload::Reload(image, symbols);
    }
};

TEST_F(ScriptReloadTest, BehavioursKeepTheirObjectsAndStateAndRunTheNewCode) {
    BehaviourAdapter::Adaptor* a = AdaptorOn("A");
    ASSERT_NE(a, nullptr);
    const auto oldDomain = Init::appdomain;
    const script::ScriptObject oldInstance = a->ILInstance();

    ScriptReload::Outcome outcome = ReloadSecondEdition();

    EXPECT_EQ(outcome.replaced, 2);
    EXPECT_EQ(outcome.missing, std::vector<std::string>{"ReloadFixtures.Leftover"});
    EXPECT_NE(Init::appdomain, oldDomain);
    // The same component on the same object, now holding an instance of the new domain.
    EXPECT_EQ(AdaptorOn("A"), a);
    EXPECT_EQ(a->AppDomain(), Init::appdomain.get());
    EXPECT_FALSE(a->ILInstance() == oldInstance);
    EXPECT_EQ(a->ILInstance().Domain(), Init::appdomain->Native());

    // Carried by name and type; new fields and changed types get their
    // initial values, delegates stay behind, references follow the reload.
    EXPECT_EQ(
        Printed("A v2 OnReload"),
        std::vector<std::string>{
            "A v2 OnReload frames=3 title=t! history=1,2,3 stats=2/x item=i:4:3 bag=2:j:True peerBack=True "
            "peerLive=True home=B spot=1,2,3 mood=Busy best=12 boxed=6/y marks=7,8 scores=gold,silver/3,1 "
            "callback=none actions=0 "
            "changedType=9 added=42"});
    EXPECT_EQ(Printed("B v2 OnReload"),
              std::vector<std::string>{
                  "B v2 OnReload frames=0 title=t history= stats=0/ item=none bag=0 peerBack=True "
                  "peerLive=True home=none spot=0,0,0 mood=Calm best=none boxed=none marks=none scores=/ "
                  "callback=none actions=0 "
                  "changedType=9 added=42"});
    // The enabled behaviour is disabled by its old code and enabled by its
    // new; the disabled one sees neither. Nothing wakes or starts again.
    EXPECT_EQ(Printed("A v"), (std::vector<std::string>{Printed("A v1 OnDisable").at(0), "A v2 OnEnable",
                                                        Printed("A v2 OnReload").at(0)}));
    EXPECT_EQ(Printed("B v"), std::vector<std::string>{Printed("B v2 OnReload").at(0)});

    log.Clear();
    Frame(2);
    // The old routine is over, the new Update counts on, no Start.
    EXPECT_TRUE(Printed("A v1").empty());
    EXPECT_TRUE(Printed("A v2 Start").empty());
    EXPECT_EQ(std::get<int32_t>(a->ILInstance().Type().GetField(a->ILInstance(), "frames")), 5);
}

TEST_F(ScriptReloadTest, AnImageThatCannotBeLoadedChangesNothing) {
    BehaviourAdapter::Adaptor* a = AdaptorOn("A");
    ASSERT_NE(a, nullptr);
    const auto oldDomain = Init::appdomain;
    const script::ScriptObject oldInstance = a->ILInstance();

    EXPECT_ANY_THROW(ScriptReload::Reload("not an assembly", std::nullopt));

    EXPECT_EQ(Init::appdomain, oldDomain);
    EXPECT_TRUE(a->ILInstance() == oldInstance);
    EXPECT_TRUE(Printed("A v").empty());
    Frame(1);
    EXPECT_EQ(Printed("A v1 routine"), std::vector<std::string>{"A v1 routine"});
}

TEST_F(ScriptReloadTest, ReloadingTwiceCarriesTheStateOnAgain) {
    ReloadSecondEdition();
    Frame(2);
    log.Clear();
    ReloadSecondEdition();
    EXPECT_EQ(Printed("A v2 OnReload frames=5 "),
              std::vector<std::string>(1, Printed("A v2 OnReload").at(0)));
}

}  // namespace
}  // namespace rovane::script::test
