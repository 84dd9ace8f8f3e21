// The engine events that scripts hold by handle (the script API's
// Rovane.Engine.Events.EngineEvent): a button's click event, a value-change
// event of a UI component. Each event is registered with the engine object
// that owns it; its handle resolves to nothing once that object is destroyed
// (the script then gets a NullReferenceException). Listeners that scripts add
// go through ScriptListeners, i.e. through the registered convertors.
//
//   HandleOf(button.onClick, button): the click event; script listeners run
//     where one forwarding listener sits in the event, among the native ones,
//     and a script's Invoke() raises the whole event as a click would.
//   ScriptValueEvent<T>: an event with one value (float, bool, int, text)
//     that its owner raises with Invoke(value); Register gives its handle.
//
// The registry is locked; the events themselves are main-thread objects, like
// the components that own them.
#pragma once

#include <mono/metadata/object.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/object.h"
#include "engine/ui/ui_event.h"
#include "script/detail/value_marshal.h"
#include "script/script_listeners.h"

namespace script {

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

template <typename T>
class ScriptValueEvent : public IScriptEvent {
  public:
    void AddListener(MonoObject* listener) override { _listeners.AddListener(listener); }
    bool RemoveListener(MonoObject* listener) override { return _listeners.RemoveListener(listener); }
    void RemoveAllListeners() override { _listeners.RemoveAllListeners(); }
    size_t ListenerCount() const override { return _listeners.Count(); }
    void Invoke(MonoObject* argument) override {
        Value value = detail::FromObject(argument);
        const T* typed = std::get_if<T>(&value);
        if (typed == nullptr) throw std::invalid_argument("the event's value is of another type");
        Invoke(*typed);
    }
    void Invoke(T value) const { _listeners.Invoke(value); }

  private:
    ScriptListeners<T> _listeners;
};

class ScriptEvents {
  public:
    // The handle of `event`, owned by `owner` (the same handle while both live).
    static int64_t HandleOf(engine::UIEvent& event, engine::Object& owner);
    // A handle for an event that `owner` raises itself.
    static int64_t Register(std::shared_ptr<IScriptEvent> event, engine::Object& owner);
    // The event of `handle`; null when it is unknown or its owner was destroyed.
    static std::shared_ptr<IScriptEvent> Find(int64_t handle);
    // Registered events whose owners live (tests, diagnostics).
    static size_t Count();
};

}  // namespace script
