/*
 * Turns state changes of a behaviour into calls on Lifecycle and the current engine. Flags and
 * message handlers are kept in the behaviour itself, while its routines run in the engine's
 * scheduler with the behaviour as their owner. Without a current engine, stopping routines does
 * nothing and dispatch settings are only stored.
 */
#include "engine/core/behaviour.h"

#include "base/format.h"
#include "base/log.h"
#include "engine/core/engine.h"
#include "engine/core/lifecycle.h"
#include "engine/core/routine.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_model.h"

namespace rovane::engine {

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    // Stored before any event is raised, because isActiveAndEnabled() below reads it.
    _enabled = enabled;
    UiModel::MarkChanged();
    if (IsDestroyed()) return;
    if (enabled) {
        // Enabling under an inactive object changes only the flag and raises nothing here.
        if (isActiveAndEnabled()) Lifecycle::RaiseEnable(*this);
    } else {
        Lifecycle::RaiseDisable(*this);
    }
}

bool Behaviour::isActiveAndEnabled() const {
    return _enabled && sceneObject() != nullptr && sceneObject()->activeInHierarchy() && !IsDestroyed();
}

RoutineHandle Behaviour::StartCoroutine(std::shared_ptr<IEnumerator> routine) {
    if (IsDestroyed() || sceneObject() == nullptr || !sceneObject()->activeInHierarchy()) {
        base::Debug::LogError(
            base::Format("Coroutine couldn't be started because the object '{0}' is inactive", name()));
        return {};
    }
    return Lifecycle::RequireEngine().routines().Start(std::move(routine), this);
}

RoutineHandle Behaviour::StartCoroutine(Routine&& routine) {
    return StartCoroutine(std::move(routine).Share());
}

void Behaviour::StopCoroutine(const RoutineHandle& handle) {
    Engine* engine = Engine::Current();
    // A handle that belongs to another behaviour is ignored, so one behaviour cannot stop
    // another's routines.
    if (engine != nullptr && engine->routines().IsOwnedBy(handle, this)) engine->routines().Stop(handle);
}

void Behaviour::StopAllCoroutines() {
    if (Engine* engine = Engine::Current()) engine->routines().StopAll(this);
}

void Behaviour::RegisterMessage(std::string name, MessageHandler handler) {
    _messages[std::move(name)] = std::move(handler);
}

const Behaviour::MessageHandler* Behaviour::FindMessage(std::string_view name) const {
    auto found = _messages.find(std::string(name));
    // An empty handler counts as none, so a non-null result can be called. It points into the map,
    // so registering the name again changes what it refers to.
    return found != _messages.end() && found->second ? &found->second : nullptr;
}

void Behaviour::DestroyNow() {
    Lifecycle::DestroyComponent(*this);
}

void Behaviour::SetFrameBatch(FrameBatch* batch, int32_t cookie) {
    if (batch == _frameBatch && cookie == _batchCookie) return;
    _frameBatch = batch;
    _batchCookie = cookie;
    Engine* engine = Engine::Current();
    // A slot of -1 means the behaviour is not in the engine's list, so there is nothing to update
    // there.
    if (engine != nullptr && _slots[Engine::ALL_LIST] >= 0) engine->FrameBatchChanged(*this);
}

void Behaviour::SetDefinedEvents(BehaviourEvents events) {
    // Bits outside All are dropped first, so they cannot pass for a change in the comparison
    // below.
    events &= BehaviourEvents::All;
    if (events == _definedEvents) return;
    _definedEvents = events;
    Engine* engine = Engine::Current();
    if (engine != nullptr && _slots[Engine::ALL_LIST] >= 0) engine->DefinedEventsChanged(*this);
}

}  // namespace rovane::engine
