/*
 * Prepares a complete new script domain beside the running one, then moves the live behaviours
 * over to it. While it prepares, the game's domain stays published, so a failed load or set-up
 * throws before a behaviour is touched. New instances are made next and paired with the old ones,
 * and then the domain is published. The pairs go through four separate passes: disable, carry
 * fields, swap, enable. Each pass ends for all pairs before the next begins, so behaviours that
 * refer to each other never meet a half-finished swap.
 */
#include "script/hotfix/script_reload.h"

#include <atomic>
#include <memory>
#include <stdexcept>

#include "base/log.h"
#include "engine/core/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "script/api/object_handles.h"
#include "script/hotfix/behaviour_adapter.h"
#include "script/hotfix/init.h"
#include "script/hotfix/script_runtime_setup.h"
#include "script/runtime/adapted_method.h"
#include "script/runtime/detail/api_classes.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/field_transfer.h"

namespace rovane::script {

namespace {

// Keeps its own reference to the old instance, because the adaptor's is replaced before the work
// ends. The adaptor pointer does not own the component.
struct Replacement {
    BehaviourAdapter::Adaptor* adaptor;
    script::ScriptObject old;
    script::ScriptObject made;
};

// Walks depth first, a parent before its children. The filter guarantees an instance and a
// non-null domain, which Reload relies on when it dereferences AppDomain().
void Collect(engine::SceneObject& object, std::vector<BehaviourAdapter::Adaptor*>& adaptors) {
    for (auto* adaptor : object.GetComponents<BehaviourAdapter::Adaptor>()) {
        if (!adaptor->IsDestroyed() && adaptor->ILInstance() && adaptor->AppDomain() != nullptr)
            adaptors.push_back(adaptor);
    }
    for (engine::SceneObject* child : object.Children()) Collect(*child, adaptors);
}

// The live script behaviours of every scene, the persistent one included.
std::vector<BehaviourAdapter::Adaptor*> LiveBehaviours() {
    std::vector<BehaviourAdapter::Adaptor*> adaptors;
    engine::Engine* engine = engine::Engine::Current();
    // Without an engine the list is empty, and Reload still publishes the new domain, with zero
    // replaced.
    if (engine == nullptr) return adaptors;
    for (engine::Scene* scene : engine->sceneManager().SearchOrder()) {
        for (engine::SceneObject* root : scene->GetRootObjects()) Collect(*root, adaptors);
    }
    return adaptors;
}

// Logs and swallows only what derives from std::exception; anything else still propagates.
template <typename Step>
void Guarded(Step&& step) {
    try {
        step();
    } catch (const std::exception& error) {
        base::Debug::LogException(error);
    }
}

}  // namespace

ScriptReload::Outcome ScriptReload::Reload(std::string_view image, std::optional<std::string_view> symbols) {
    std::shared_ptr<script::Domain> previous = std::atomic_load(&Init::appdomain);
    if (!previous) throw std::logic_error("no game is loaded to reload");
    auto domain = script::Domain::Create("HotFix");
    {
        // Loaded and set up from its own domain; the game's stays current
        // until the new code is ready.
        script::detail::DomainScope scope(domain->Native());
        domain->LoadAssembly(image, symbols);
        ScriptRuntimeSetup::InitializeScriptRuntime(*domain);
    }

    Outcome outcome;
    std::vector<Replacement> replacements;
    script::FieldTransfer transfer(*domain);
    for (BehaviourAdapter::Adaptor* adaptor : LiveBehaviours()) {
        const script::ScriptObject& old = adaptor->ILInstance();
        if (adaptor->AppDomain() == domain.get() || !adaptor->AppDomain()->IsScriptType(old.Type())) continue;
        const std::string name = old.Type().FullName();
        auto type = domain->FindType(name);
        if (!type || !domain->IsScriptType(*type)) {
            // One entry is added per behaviour, so three behaviours of the same lost class give
            // its name three times.
            outcome.missing.push_back(name);
            continue;
        }
        std::optional<script::ScriptObject> made;
        Guarded([&] { made = domain->Instantiate(name, true); });
        // A constructor that threw leaves this behaviour on its old instance; it is counted
        // neither as replaced nor as missing.
        if (!made) continue;
        // Every pair is mapped before the first Carry, so a field that points to another behaviour
        // can be redirected whatever the order.
        transfer.Map(old.Get(), made->Get());
        replacements.push_back({adaptor, old, *made});
    }

    std::atomic_store(&Init::appdomain, domain);
    domain->MakeCurrent();
    // The adaptors still hold their old instances, so the old code's OnDisable runs, and the
    // fields carried next include what it changed.
    for (Replacement& replacement : replacements) {
        BehaviourAdapter::Adaptor& adaptor = *replacement.adaptor;
        if (adaptor.isActiveAndEnabled()) Guarded([&] { adaptor.OnDisable(); });
        adaptor.StopAllCoroutines();
    }
    for (Replacement& replacement : replacements) {
        Guarded([&] { transfer.Carry(replacement.old.Get(), replacement.made.Get()); });
    }
    for (Replacement& replacement : replacements) {
        BehaviourAdapter::Adaptor& adaptor = *replacement.adaptor;
        script::detail::SetWrapperHandle(replacement.made.Get(), script::ObjectHandles::Handle(&adaptor));
        adaptor.ReplaceILInstance(domain, replacement.made);
        ++outcome.replaced;
    }
    for (Replacement& replacement : replacements) {
        BehaviourAdapter::Adaptor& adaptor = *replacement.adaptor;
        // Asked again because an OnEnable or OnReload earlier in this loop may have destroyed the
        // component.
        if (adaptor.IsDestroyed()) continue;
        if (adaptor.isActiveAndEnabled()) Guarded([&] { adaptor.OnEnable(); });
        // Looks for a method without parameters; it is called even on a disabled behaviour, after
        // OnEnable where that runs.
        if (auto onReload = script::AdaptedMethod::Find(replacement.made.Type(), "OnReload", 0)) {
            Guarded([&] { onReload->Call(replacement.made); });
        }
    }
    return outcome;
}

}  // namespace rovane::script
