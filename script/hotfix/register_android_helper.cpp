/*
 * Carries a message with a JSON text to a script method chosen by name. Awake installs the message
 * handler, and CallEngineAction decodes the text, resolves the class and method in the current
 * script domain and calls it, on the class or on each matching live instance. RegisterType must
 * have run first, since it registers the record that the decoding uses.
 */
#include "script/hotfix/register_android_helper.h"

#include <exception>
#include <vector>

#include "base/log.h"
#include "engine/core/field_table.h"
#include "engine/scene/scene_object.h"
#include "script/hotfix/init.h"
#include "script/json/json_mapper.h"
#include "script/json/json_record.h"
#include "script/runtime/cross_binding_instance.h"
#include "script/runtime/script_method.h"

namespace rovane::script {

namespace {

// Only an absent text becomes null; an empty one stays a text.
script::Value TextOrNull(const std::optional<std::string>& text) {
    if (!text) return std::monostate{};
    return *text;
}

}  // namespace

void RegisterAndroidHelper::RegisterType() {
    engine::RegisterComponentType<RegisterAndroidHelper>("RegisterAndroidHelper");
    script::JsonRecord<ArgsModel>("ArgsModel")
        .Field("args", &ArgsModel::args)
        .Field("eventName", &ArgsModel::eventName)
        .Field("className", &ArgsModel::className)
        .Field("methodName", &ArgsModel::methodName)
        .Register(script::JsonMapper::Global());
}

void RegisterAndroidHelper::Awake() {
    // The handler captures `this`, so it must not be called after the component is gone.
    RegisterMessage(MESSAGE, [this](const std::string& text) { CallEngineAction(text); });
}

void RegisterAndroidHelper::CallEngineAction(const std::string& args) {
    const auto model = script::JsonMapper::Global().ToObject<ArgsModel>(args);
    const script::ValueList arguments{TextOrNull(model.eventName), TextOrNull(model.args)};

    // A local share keeps this domain alive through the calls, even if a script replaces
    // Init::appdomain.
    std::shared_ptr<script::Domain> domain = Init::appdomain;
    if (!domain || !model.className || !model.methodName) return;
    auto type = domain->FindType(*model.className);
    if (!type) return;

    // Receivers are collected before any call, so scripts that create or destroy behaviours do not
    // disturb the walk.
    std::vector<script::ScriptObject> instances;
    for (engine::Behaviour* behaviour : engine::FindObjectsOfType<engine::Behaviour>()) {
        // A cross-cast: null for behaviours that carry no script object.
        auto* carrier = dynamic_cast<script::CrossBindingInstance*>(behaviour);
        if (carrier == nullptr || !carrier->ILInstance()) continue;
        script::ScriptType instanceType = carrier->ILInstance().Type();
        if (instanceType == *type || instanceType.IsSubclassOf(*type))
            instances.push_back(carrier->ILInstance());
    }

    auto method = script::ScriptMethod::FindTakingTexts(*type, *model.methodName, 2);
    if (!method) return;
    if (method->IsStatic()) {
        // No catch here: a failure goes to the caller.
        method->Invoke({}, arguments);
        return;
    }
    // A collection is no receiver: an instance method runs once per instance,
    // and one that throws is logged without keeping the others from theirs.
    for (const script::ScriptObject& instance : instances) {
        try {
            method->Invoke(instance, arguments);
        } catch (const std::exception& error) {
            base::Debug::LogException(error);
        }
    }
}

}  // namespace rovane::script
