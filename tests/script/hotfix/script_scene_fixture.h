// The sample game loaded and set up with the script test fixtures beside it
// (HotfixTest::LoadGameWithFixtures) and its first frame run: script
// behaviours, routines and components as a game uses them. Frames advance the manual clock by one
// physics step each, so every frame runs exactly one FixedUpdate.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/scene_object.h"
#include "script/hotfix/init.h"
#include "script/runtime/script_method.h"
#include "tests/script/hotfix/hotfix_fixture.h"

namespace rovane::script::test {

class ScriptSceneTest : public HotfixTest {
  protected:
    void SetUp() override {
        LoadGameWithFixtures();
        engine.RunFrame();  // the game's first frame, before the test's
        Journal();
        log.Clear();
    }

    // A static method of a script type in another domain than the latest.
    static script::Value CallIn(script::Domain& domain, const char* type, const char* method,
                                script::ValueList arguments = {}) {
        auto found =
            script::ScriptMethod::Find(*domain.FindType(type), method, static_cast<int>(arguments.size()));
        if (!found) throw std::logic_error(std::string("no method ") + type + "." + method);
        return found->Invoke({}, arguments);
    }
    script::Value Call(const char* type, const char* method, script::ValueList arguments = {}) {
        return CallScript(type, method, std::move(arguments));
    }
    static script::ScriptObject Object(const script::Value& value) {
        return std::get<script::ScriptObject>(value);
    }

    // What the fixtures recorded since the last call, "a|b|c".
    std::string Journal() { return std::get<std::string>(Call("Fixtures.Journal", "Take")); }

    // A new scene object made by a script (its wrapper).
    script::ScriptObject NewObject(const std::string& name) {
        return Object(Call("Fixtures.Components", "NewObject", {name}));
    }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock->Advance(engine.fixedDeltaTime);
            engine.RunFrame();
        }
    }
};

}  // namespace rovane::script::test
