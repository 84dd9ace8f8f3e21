#include "script/binding/class_bind.h"

#include <exception>
#include <map>
#include <stdexcept>
#include <utility>

#include "assets/assets.h"
#include "base/log.h"
#include "base/utf8.h"
#include "engine/core/engine.h"
#include "engine/core/field_table.h"
#include "engine/core/timers.h"
#include "script/api/asset_wrappers.h"
#include "script/api/binding_call_bindings.h"
#include "script/api/object_wrappers.h"
#include "script/api/script_component_types.h"
#include "script/binding/class_bind_support.h"
#include "script/hotfix/behaviour_adapter.h"
#include "script/hotfix/init.h"
#include "script/hotfix/script_runtime_setup.h"
#include "script/runtime/script_exception.h"
#include "services/log.h"

namespace rovane::script {

namespace {

constexpr double WAIT_SECONDS = 0.01;
constexpr const char* RBEHAVIOUR_TYPE = "Rovane.Core.RBehaviour";
constexpr const char* BEHAVIOUR_TYPE = "Rovane.Engine.Behaviour";
constexpr const char* THIS_OBJECT = "${this}";

// E of the binder's messages: a script failure's own message, else the text.
std::string ErrorText(const std::exception& error) {
    if (auto* failure = dynamic_cast<const script::ScriptException*>(&error)) return failure->Message();
    return error.what();
}

// The start of both messages: "自动绑定" N "出错：" F "." fieldName.
std::string MessageStart(const std::string& object, const std::string& type, const std::string& field) {
    return "自动绑定" + object + "出错：" + type + "." + field;
}

script::ScriptObject WrapperOf(script::Domain& domain, engine::Object* object) {
    return script::ScriptObject::Wrap(script::ObjectWrappers::Get(domain.Native(), object));
}

// The component of `target` that a member declared with `memberType` takes:
// for a script type the first adaptor whose instance's class has the same
// short name, for a native type the first component whose type's full name
// contains the short name.
std::optional<script::ScriptObject> ComponentFor(script::Domain& domain, const engine::SceneObject& target,
                                                 const script::ScriptType& memberType) {
    const std::string shortName = memberType.Name();
    if (domain.IsScriptType(memberType)) {
        for (engine::Component* component : target.Components()) {
            auto* adaptor = dynamic_cast<BehaviourAdapter::Adaptor*>(component);
            if (adaptor == nullptr || !adaptor->ILInstance()) continue;
            if (adaptor->ILInstance().Type().Name() == shortName) return adaptor->ILInstance();
        }
        return std::nullopt;
    }
    for (engine::Component* component : target.Components()) {
        if (script::ScriptComponentTypes::WrapperTypeOf(*component).apiName.find(shortName) !=
            std::string::npos) {
            return WrapperOf(domain, component);
        }
    }
    return std::nullopt;
}

// What a bound class is to the binder, asked once per class of a domain
// (domains and their classes live for the process). Main thread.
struct ClassKind {
    bool rBehaviourLoaded = false;
    bool isRBehaviour = false;
    bool isBehaviour = false;
};

ClassKind KindOf(script::Domain& domain, const script::ScriptType& type) {
    static std::map<std::pair<const script::Domain*, MonoClass*>, ClassKind> kinds;
    const auto key = std::make_pair(&domain, type.Native());
    if (auto known = kinds.find(key); known != kinds.end()) return known->second;
    ClassKind kind;
    auto rBehaviourType = domain.FindType(RBEHAVIOUR_TYPE);
    kind.rBehaviourLoaded = rBehaviourType && domain.IsScriptType(*rBehaviourType);
    if (kind.rBehaviourLoaded) {
        kind.isRBehaviour = type.IsSubclassOf(*rBehaviourType);
        auto behaviourType = domain.FindType(BEHAVIOUR_TYPE);
        kind.isBehaviour = behaviourType && type.IsSubclassOf(*behaviourType);
    }
    // A domain without the framework may load it later: only a full answer is kept.
    if (kind.rBehaviourLoaded) kinds.emplace(key, kind);
    return kind;
}

// Binds now the binders of `target` that are waiting for their turn, so
// that a member naming a script component bound there finds it whatever the
// order in which the binders woke. Their own failures are reported as their
// pass would report them.
void BindWaitingBinders(engine::SceneObject& target, const ClassBind& asking) {
    if (!target.activeInHierarchy()) return;  // such a binder has not woken: it binds nothing yet
    for (ClassBind* binder : target.GetComponents<ClassBind>()) {
        if (binder == &asking || binder->binding() || !binder->enabled()) continue;
        try {
            binder->Bind();
        } catch (const std::exception& error) {
            base::Debug::LogException(error);
        }
    }
}

}  // namespace

engine::Scene* ClassBind::ActiveScene() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->sceneManager().activeScene() : nullptr;
}

// A runtime that is ready already needs no wait: a binder made at run time
// (a prefab being instantiated) binds before the call that made it returns.
void ClassBind::Awake() {
    if (Init::Inited) {
        BindLogged();
    } else {
        WaitForRuntime();
    }
}

void ClassBind::WaitForRuntime() {
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) return;
    // The wait belongs to this binder: once it is destroyed the wait ends.
    engine->timers().Delay(WAIT_SECONDS, [self = engine::Ref<ClassBind>(this)] {
        ClassBind* binder = self.Get();
        if (binder == nullptr) return;
        if (!Init::Inited) {
            binder->WaitForRuntime();
            return;
        }
        binder->BindLogged();
    });
}

void ClassBind::BindLogged() {
    try {
        Bind();
    } catch (const std::exception& error) {
        base::Debug::LogException(error);
    } catch (...) {
        base::Debug::LogException(std::string("unknown error while binding ") + name());
    }
}

void ClassBind::Bind() {
    if (_binding) return;
    _binding = true;
    // A copy: AddClass may run script code that changes the list.
    auto records = ScriptsToBind;
    for (const auto& record : records) {
        if (!record) return;
        AddClass(*record);
    }
    engine::Object::Destroy(this);
}

std::optional<std::string> ClassBind::AddClass(ClassBindRecord& record) {
    std::shared_ptr<script::Domain> domain = Init::appdomain;
    if (!domain) return std::nullopt;
    const std::string typeName = record.FullName();
    auto type = domain->FindType(typeName);
    if (!type || !domain->IsScriptType(*type)) return std::nullopt;

    auto instance = std::optional<script::ScriptObject>(domain->Instantiate(*type, record.UseConstructor));

    const ClassKind kind = KindOf(*domain, *type);
    if (!kind.rBehaviourLoaded) {
        throw std::runtime_error(std::string("the script type ") + RBEHAVIOUR_TYPE + " is not loaded");
    }
    const bool isRBehaviour = kind.isRBehaviour;
    const bool isBehaviour = kind.isBehaviour;

    auto* adaptor = sceneObject()->AddComponent<BehaviourAdapter::Adaptor>();
    adaptor->SetEnabled(false);
    // The domain and kind first: the instance then looks up its events and
    // joins the domain's event batch once.
    adaptor->SetAppDomain(domain);
    adaptor->SetIsBehaviour(isBehaviour);
    if (isRBehaviour) adaptor->SetIsRBehaviour(true);
    adaptor->SetILInstance(*instance);
    // A behaviour's counterpart is the adaptor (scripts reach the component
    // through the instance); any other instance stands for itself.
    if (isBehaviour) script::ObjectWrappers::Adopt(instance->Get(), adaptor);
    if (isRBehaviour) type->SetField(*instance, "_sceneObject", WrapperOf(*domain, sceneObject()));

    if (record.RequireBindFields) {
        record.SetBoundData(false);
        const ClassBindSupport& support = ClassBindSupport::Of(*domain);
        // Members filled from their texts go to the script in runs, one call
        // each; the object kinds between them are found here, in order.
        std::vector<ClassFieldRecord*> run;
        for (ClassFieldRecord& field : record.Fields.Items()) {
            if (IsTextKind(field.fieldType)) {
                run.push_back(&field);
                continue;
            }
            BindTextRun(record, run, support, *instance, typeName);
            BindField(record, field, support, *instance, typeName);
        }
        BindTextRun(record, run, support, *instance, typeName);
    }

    if (record.ActiveAfter) {
        adaptor->SetEnabled(true);
        adaptor->Awake();
    }

    if (!isRBehaviour) return std::nullopt;
    return ClassBindSupport::Of(*domain).FieldText(*instance, "_instanceID");
}

engine::SceneObject* ClassBind::FindSubSceneObject(const ClassFieldRecord& field) {
    const auto slash = field.value.find('/');
    if (slash == std::string::npos) return nullptr;
    try {
        engine::SceneObject* root = engine::SceneObject::Find(field.value.substr(0, slash));
        if (root == nullptr) return nullptr;
        return root->FindChild(field.value.substr(slash + 1));
    } catch (...) {
        return nullptr;
    }
}

engine::SceneObject* ClassBind::FindSceneObject(ClassFieldRecord& field) {
    if (engine::SceneObject* chosen = field.sceneObject.Get()) return chosen;
    try {
        if (field.value == THIS_OBJECT) return sceneObject();
        if (engine::SceneObject* found = engine::SceneObject::Find(field.value)) return found;
        return FindSubSceneObject(field);
    } catch (...) {
        return FindSubSceneObject(field);
    }
}

bool ClassBind::IsTextKind(FieldType kind) {
    return kind >= FieldType::Short && kind <= FieldType::Bool;
}

// Each member as BindField would bind it alone: a value that cannot be read
// or assigned is logged and skipped, a property setter that throws ends the
// pass. A Bool's text is stored in lower case once its member is reached.
void ClassBind::BindTextRun(ClassBindRecord& record, std::vector<ClassFieldRecord*>& run,
                            const ClassBindSupport& support, const script::ScriptObject& instance,
                            const std::string& typeName) {
    if (run.empty()) return;
    std::vector<std::string> lowered(run.size());
    std::vector<ClassBindSupport::MemberText> members;
    members.reserve(run.size());
    for (size_t i = 0; i < run.size(); ++i) {
        const ClassFieldRecord& field = *run[i];
        const std::string* text = &field.value;
        if (field.fieldType == FieldType::Bool) text = &(lowered[i] = base::ToLowerAscii(field.value));
        members.push_back({field.fieldType, &field.fieldName, text});
    }
    const auto results = support.SetMembers(instance, members);
    std::vector<ClassFieldRecord*> fields = std::move(run);
    run.clear();
    for (size_t i = 0; i < results.size(); ++i) {
        ClassFieldRecord& field = *fields[i];
        if (field.fieldType == FieldType::Bool) field.value = lowered[i];
        const ClassBindSupport::MemberResult& result = results[i];
        using Outcome = ClassBindSupport::Outcome;
        if (result.outcome == Outcome::ValueFailed) {
            services::Log::PrintError(MessageStart(name(), typeName, field.fieldName) + "获取值" +
                                      field.value + "出错：" + result.failure->Message() + "，已跳过");
            continue;
        }
        record.SetBoundData(true);
        if (result.outcome == Outcome::AssignFailed) {
            services::Log::PrintError(MessageStart(name(), typeName, field.fieldName) + "赋值出错：" +
                                      result.failure->Message() + "，已跳过");
        } else if (result.outcome == Outcome::SetterThrew) {
            throw *result.failure;
        }
    }
}

void ClassBind::BindField(ClassBindRecord& record, ClassFieldRecord& field, const ClassBindSupport& support,
                          const script::ScriptObject& instance, const std::string& typeName) {
    script::Value value;
    try {
        switch (field.fieldType) {
            case FieldType::SceneObject: {
                engine::SceneObject* found = FindSceneObject(field);
                if (found == nullptr) return;
                value = WrapperOf(*Init::appdomain, found);
                break;
            }
            case FieldType::EngineComponent: {
                engine::SceneObject* target = field.sceneObject.Get();
                if (target == nullptr) {
                    if (auto dot = field.value.find('.'); dot != std::string::npos) field.value.resize(dot);
                    target = FindSceneObject(field);
                }
                if (target == nullptr) return;
                auto memberType = support.MemberType(instance, field.fieldName);
                if (!memberType) return;
                if (Init::appdomain->IsScriptType(*memberType)) BindWaitingBinders(*target, *this);
                auto component = ComponentFor(*Init::appdomain, *target, *memberType);
                if (!component) {
                    services::Log::PrintWarning(MessageStart(name(), typeName, field.fieldName) + "找不到" +
                                                target->name + "上的" + memberType->Name() + "组件，已跳过");
                    return;
                }
                value = *component;
                break;
            }
            case FieldType::HotUpdateResource: {
                auto request = assets::Assets::LoadAsset(field.value, "Object");
                if (!request)
                    throw std::runtime_error("the asset loader returned no request for " + field.value);
                // A missing asset assigns none; the script keeps a copy, so the request goes.
                if (request->asset) value = script::AssetWrappers::Wrap(*Init::appdomain, *request->asset);
                request->Release();
                break;
            }
            default:
                return;
        }
    } catch (const std::exception& error) {
        services::Log::PrintError(MessageStart(name(), typeName, field.fieldName) + "获取值" + field.value +
                                  "出错：" + ErrorText(error) + "，已跳过");
        return;
    }
    record.SetBoundData(true);

    bool assigned = false;
    try {
        assigned = support.SetField(instance, field.fieldName, value);
    } catch (const std::exception& error) {
        services::Log::PrintError(MessageStart(name(), typeName, field.fieldName) + "赋值出错：" +
                                  ErrorText(error) + "，已跳过");
        return;
    }
    // Not caught: a failing property setter ends AddClass.
    if (!assigned) support.SetProperty(instance, field.fieldName, value);
}

void ClassBind::RegisterType() {
    using engine::Field;
    engine::RegisterRecordType<ClassFieldRecord>(
        "_ClassField", {Field<ClassFieldRecord>("fieldType", &ClassFieldRecord::fieldType),
                        Field<ClassFieldRecord>("fieldName", &ClassFieldRecord::fieldName),
                        Field<ClassFieldRecord>("value", &ClassFieldRecord::value),
                        Field<ClassFieldRecord>("sceneObject", &ClassFieldRecord::sceneObject)});
    engine::RegisterRecordType<ClassBindRecord>(
        "_ClassBind", {Field<ClassBindRecord>("Namespace", &ClassBindRecord::Namespace),
                       Field<ClassBindRecord>("Class", &ClassBindRecord::Class),
                       Field<ClassBindRecord>("ActiveAfter", &ClassBindRecord::ActiveAfter),
                       Field<ClassBindRecord>("RequireBindFields", &ClassBindRecord::RequireBindFields),
                       Field<ClassBindRecord>("UseConstructor", &ClassBindRecord::UseConstructor),
                       engine::FieldAccessor<ClassBindRecord, std::vector<ClassFieldRecord>>(
                           "Fields", [](const ClassBindRecord& record) { return record.Fields.Items(); },
                           [](ClassBindRecord& record, std::vector<ClassFieldRecord> items) {
                               record.Fields = FieldList(std::move(items));
                           })});

    // Entries may be null (an empty entry ends the pass), so the list is
    // read and written by hand around the record codec.
    engine::FieldInfo scripts;
    scripts.name = "ScriptsToBind";
    scripts.kind = engine::FieldKind::List;
    scripts.elementKind = engine::FieldKind::Record;
    scripts.read = [](void* owner, const nlohmann::json& value, const engine::ObjectResolver& resolve) {
        if (!value.is_array()) throw engine::FieldError("expected an array");
        std::vector<std::shared_ptr<ClassBindRecord>> records;
        for (const auto& item : value) {
            if (item.is_null()) {
                records.push_back(nullptr);
                continue;
            }
            auto record = std::make_shared<ClassBindRecord>();
            engine::ReadRecord(*record, item, resolve);
            records.push_back(std::move(record));
        }
        static_cast<ClassBind*>(owner)->ScriptsToBind = std::move(records);
    };
    scripts.write = [](const void* owner, const engine::ObjectIdLookup& lookup) {
        nlohmann::json items = nlohmann::json::array();
        for (const auto& record : static_cast<const ClassBind*>(owner)->ScriptsToBind) {
            items.push_back(record ? engine::WriteRecord(*record, lookup) : nlohmann::json());
        }
        return items;
    };
    engine::RegisterComponentType<ClassBind>("ClassBind", {std::move(scripts)});
    script::ScriptComponentTypes::Register<ClassBind>("ClassBind");
    ScriptRuntimeSetup::AddCallBindings(BindingCallBindings());
}

}  // namespace rovane::script
