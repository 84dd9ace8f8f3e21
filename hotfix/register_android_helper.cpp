/*
 * Turns a JSON message from the Android side into calls of a script method. RegisterType has to
 * run before the first message, since it gives the mapper the record's form, and Awake subscribes
 * the component. CallEngineAction then decodes the text, finds the class in the current script
 * domain, gathers its live instances and invokes the method.
 */
#include "hotfix/register_android_helper.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <optional>
#include <vector>

#include "engine/field_table.h"
#include "engine/scene_object.h"
#include "hotfix/init.h"
#include "script/cross_binding_instance.h"
#include "script/json_mapper.h"
#include "script/json_record.h"
#include "script/script_method.h"

namespace {

// The method `name` of `type` (or a base class) taking exactly two texts.
std::optional<script::ScriptMethod> TwoTextMethod(const script::ScriptType& type, const std::string& name) {
    // Name and count do not settle the parameter types, so both are checked: a method (string,
    // int) is turned down, because the call passes two texts.
    auto method = script::ScriptMethod::Find(type, name, 2);
    if (!method) return std::nullopt;
    MonoMethodSignature* signature = mono_method_signature(method->Native());
    void* iterator = nullptr;
    for (int i = 0; i < 2; ++i) {
        MonoType* parameter = mono_signature_get_params(signature, &iterator);
        if (mono_type_get_type(parameter) != MONO_TYPE_STRING) return std::nullopt;
    }
    return method;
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
    RegisterMessage(MESSAGE, [this](const std::string& text) { CallEngineAction(text); });
}

void RegisterAndroidHelper::CallEngineAction(const std::string& args) {
    // Decoding comes before the domain check, so a malformed text is an error even while no script
    // domain is loaded.
    const auto model = script::JsonMapper::Global().ToObject<ArgsModel>(args);
    // The script method receives the event name first, although the record declares `args` first.
    const script::ValueList arguments{model.eventName, model.args};

    // The local copy keeps the domain alive through the calls below, even if a script method
    // replaces Init::appdomain.
    std::shared_ptr<script::Domain> domain = Init::appdomain;
    if (!domain) return;
    auto type = domain->FindType(model.className);
    if (!type) return;

    // The receivers are collected before any call is made, so a script method that adds or removes
    // behaviours does not disturb the walk over the scene.
    std::vector<script::ScriptObject> instances;
    for (engine::Behaviour* behaviour : engine::FindObjectsOfType<engine::Behaviour>()) {
        auto* carrier = dynamic_cast<script::CrossBindingInstance*>(behaviour);
        // Plain native behaviours fail the cast; an adaptor that has not been given its script
        // instance yet is passed over too.
        if (carrier == nullptr || !carrier->ILInstance()) continue;
        script::ScriptType instanceType = carrier->ILInstance().Type();
        if (instanceType == *type || instanceType.IsSubclassOf(*type)) instances.push_back(carrier->ILInstance());
    }

    auto method = TwoTextMethod(*type, model.methodName);
    if (!method) return;
    if (method->IsStatic()) {
        // A static method runs once even when `instances` is empty, and gets an empty receiver.
        method->Invoke({}, arguments);
        return;
    }
    // A collection is no receiver: an instance method runs once per instance.
    for (const script::ScriptObject& instance : instances) method->Invoke(instance, arguments);
}
