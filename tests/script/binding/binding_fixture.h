// The class binder set up for tests: an engine on a manual clock, the binder's
// script fixtures loaded into a domain configured as a game's is, made the
// app's script domain (Init), and helpers to build scenes from documents with
// ClassBind components and to read what the fixtures saw.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene/scene_format.h"
#include "script/binding/class_bind.h"
#include "script/hotfix/init.h"
#include "script/hotfix/script_runtime_setup.h"
#include "script/runtime/script_method.h"
#include "shell/app_setup.h"
#include "tests/script/hotfix/hotfix_fixture.h"

namespace rovane::script::test {

class BindingTest : public script::test::HotfixTest {
  protected:
    void SetUp() override {
        shell::AppSetup::RegisterTypes();
        auto domain = rovane::test_support::FixtureDomain("Binding", "BindingFixtures.dll");
        std::atomic_store(&Init::appdomain, domain);
        ScriptRuntimeSetup::InitializeScriptRuntime(*domain);
        domain->MakeCurrent();
        Journal();
    }

    // One record as scenes store it.
    static nlohmann::json Record(const std::string& cls, nlohmann::json fields = nlohmann::json::array(),
                                 bool activeAfter = true, bool requireBindFields = true,
                                 bool useConstructor = true, const std::string& ns = "Fixtures") {
        return {{"Namespace", ns},
                {"Class", cls},
                {"ActiveAfter", activeAfter},
                {"RequireBindFields", requireBindFields},
                {"UseConstructor", useConstructor},
                {"Fields", std::move(fields)}};
    }
    static nlohmann::json FieldRecord(FieldType type, const std::string& name, const std::string& value,
                                      nlohmann::json sceneObject = nullptr) {
        return {{"fieldType", static_cast<int>(type)},
                {"fieldName", name},
                {"value", value},
                {"sceneObject", std::move(sceneObject)}};
    }
    static nlohmann::json BinderComponent(nlohmann::json records) {
        return {{"type", "ClassBind"}, {"fields", {{"ScriptsToBind", std::move(records)}}}};
    }

    // Reads a document of objects into the active scene.
    static std::vector<engine::SceneObject*> Load(nlohmann::json objects) {
        return engine::SceneFormat::Read({{"objects", std::move(objects)}});
    }

    // Runs frames, each 10 ms of clock time, so that the binders' waits end.
    void Wait(int frames = 2) {
        for (int i = 0; i < frames; ++i) {
            clock->Advance(0.01);
            engine.RunFrame();
        }
    }

    static script::Value Call(const char* type, const char* method, script::ValueList arguments = {}) {
        auto found = script::ScriptMethod::Find(*Init::appdomain->FindType(type), method,
                                                static_cast<int>(arguments.size()));
        if (!found) throw std::logic_error(std::string("no method ") + type + "." + method);
        return found->Invoke({}, arguments);
    }
    static std::string Journal() { return std::get<std::string>(Call("Fixtures.BindingJournal", "Take")); }

    // The script instance of the first adaptor on `object` whose class has the short name `cls`.
    static script::ScriptObject InstanceOn(const engine::SceneObject& object, const std::string& cls) {
        for (auto* adaptor : object.GetComponents<BehaviourAdapter::Adaptor>()) {
            if (adaptor->ILInstance() && adaptor->ILInstance().Type().Name() == cls)
                return adaptor->ILInstance();
        }
        return {};
    }
    static script::Value Member(const script::ScriptObject& instance, const std::string& name) {
        return instance.Type().GetField(instance, name);
    }
};

}  // namespace rovane::script::test
