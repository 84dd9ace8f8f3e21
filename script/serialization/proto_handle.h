// "An object and its type" as the serialiser passes it around: a shared pointer
// to the object (a native C++ object, or whatever the script runtime uses for a
// script instance) and the ProtoType it was made as (its runtime type). A
// handle may also borrow an object it does not own (an aliasing pointer) for the
// length of one call. Cheap to copy; the object's own thread rules apply.
#pragma once

#include <memory>
#include <typeindex>
#include <utility>

#include "script/serialization/proto_type.h"

namespace rovane::script {

class ProtoHandle {
  public:
    ProtoHandle() = default;
    ProtoHandle(std::shared_ptr<void> object, std::shared_ptr<const ProtoType> type)
        : _object(std::move(object)), _type(std::move(type)) {}

    // A handle on an object that the caller keeps alive for as long as the handle is used.
    static ProtoHandle Borrow(void* object, std::shared_ptr<const ProtoType> type) {
        return ProtoHandle(std::shared_ptr<void>(std::shared_ptr<void>(), object), std::move(type));
    }

    explicit operator bool() const { return _object != nullptr && _type != nullptr; }
    void* Object() const { return _object.get(); }
    const std::shared_ptr<void>& Shared() const { return _object; }
    const std::shared_ptr<const ProtoType>& Type() const { return _type; }

    // The object as the native type T when its runtime type was made for T; else null.
    template <typename T>
    T* As() const {
        if (!_type || _type->nativeType != std::type_index(typeid(T))) return nullptr;
        return static_cast<T*>(_object.get());
    }
    template <typename T>
    std::shared_ptr<T> AsShared() const {
        if (!As<T>()) return nullptr;
        return std::static_pointer_cast<T>(_object);
    }

  private:
    std::shared_ptr<void> _object;
    std::shared_ptr<const ProtoType> _type;
};

}  // namespace rovane::script
