// The engine events that scripts hold by handle (the script API's
// Rovane.Engine.Events.EngineEvent): a button's click event, a slider's value
// change. Each event is bound once, with the engine object that owns it; its
// handle resolves to nothing once that object is destroyed (the script then
// gets a NullReferenceException). Listeners that scripts add go through
// ScriptListeners, i.e. through the registered convertors, and run where one
// forwarding listener sits in the native event, among the native ones; a
// script's Invoke() raises the whole event as its owner would (a click
// without a pointer, a change with the given value).
//
// The registry is locked; the events themselves are main-thread objects, like
// the components that own them.
#pragma once

#include <mono/metadata/object.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

#include "engine/core/object.h"
#include "engine/ui/ui_event.h"
#include "script/api/script_listeners.h"
#include "script/runtime/detail/value_marshal.h"

namespace rovane::script {

class IScriptEvent {
  public:
    virtual ~IScriptEvent() = default;
    virtual void AddListener(MonoObject* listener) = 0;
    virtual bool RemoveListener(MonoObject* listener) = 0;
    // The script listeners only; native listeners stay.
    virtual void RemoveAllListeners() = 0;
    virtual size_t ListenerCount() const = 0;
    // Raises the event as its owner would; `argument` is the boxed value of a
    // value event (std::invalid_argument when it does not fit), else ignored.
    virtual void Invoke(MonoObject* argument) = 0;
};

namespace detail {

// The unboxed argument of a script's Invoke (std::invalid_argument when it
// does not fit the event).
template <typename T>
T EventArgument(MonoObject* argument) {
    Value value = FromObject(argument);
    const T* typed = std::get_if<T>(&value);
    if (typed == nullptr) throw std::invalid_argument("the event's value is of another type");
    return *typed;
}

// A UI event's script listeners, reached through one native listener that the
// binding adds to the event and removes again when the binding goes while
// the event's owner still lives.
template <typename... A>
class UIEventBinding : public IScriptEvent {
  public:
    UIEventBinding(engine::BasicUIEvent<A...>& event, engine::Object& owner)
        : _event(event),
          _owner(owner.weak_from_this()),
          _listeners(std::make_shared<ScriptListeners<A...>>()) {
        _forwarder =
            event.AddListener([listeners = std::weak_ptr<ScriptListeners<A...>>(_listeners)](A... arguments) {
                if (auto alive = listeners.lock()) alive->Invoke(arguments...);
            });
    }
    ~UIEventBinding() override {
        auto owner = _owner.lock();
        if (owner && !owner->IsDestroyed()) _event.RemoveListener(_forwarder);
    }

    void AddListener(MonoObject* listener) override { _listeners->AddListener(listener); }
    bool RemoveListener(MonoObject* listener) override { return _listeners->RemoveListener(listener); }
    void RemoveAllListeners() override { _listeners->RemoveAllListeners(); }
    size_t ListenerCount() const override { return _listeners->Count(); }
    void Invoke([[maybe_unused]] MonoObject* argument) override {
        _event.Invoke(EventArgument<A>(argument)...);
    }

  private:
    engine::BasicUIEvent<A...>& _event;
    std::weak_ptr<engine::Object> _owner;
    std::shared_ptr<ScriptListeners<A...>> _listeners;
    int _forwarder = 0;
};

}  // namespace detail

class ScriptEvents {
  public:
    // The handle of `event`, owned by `owner` (the same handle while both live).
    template <typename... A>
    static int64_t HandleOf(engine::BasicUIEvent<A...>& event, engine::Object& owner) {
        return Bind(&event, owner, [&event, &owner]() -> std::shared_ptr<IScriptEvent> {
            return std::make_shared<detail::UIEventBinding<A...>>(event, owner);
        });
    }
    // The event of `handle`; null when it is unknown or its owner was destroyed.
    static std::shared_ptr<IScriptEvent> Find(int64_t handle);
    // Registered events whose owners live (tests, diagnostics).
    static size_t Count();

  private:
    // The handle bound to `event`, made with `bind` the first time.
    static int64_t Bind(const void* event, engine::Object& owner,
                        const std::function<std::shared_ptr<IScriptEvent>()>& bind);
};

}  // namespace rovane::script
