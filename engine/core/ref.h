// A weak handle on a scene object or component: Get() is the object while it
// lives and null once it was destroyed (even if someone still holds memory of
// it). Handles are what other systems, callbacks and scripts keep across
// frames; raw pointers are for the current frame only. Copyable; main thread
// only (like the objects it points to).
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/object.h"

namespace rovane::engine {

template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // `object` must be owned by the engine (made by SceneObject::Create or
    // AddComponent); not usable inside the object's constructor.
    Ref(T* object) {
        static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs an engine::Object");
        if (object != nullptr) {
            _target = std::static_pointer_cast<T>(static_cast<Object*>(object)->shared_from_this());
        }
    }
    template <typename U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const {
        auto target = _target.lock();
        if (!target || static_cast<const Object*>(target.get())->IsDestroyed()) return nullptr;
        return target.get();
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { _target.reset(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

  private:
    std::weak_ptr<T> _target;
};

}  // namespace rovane::engine
