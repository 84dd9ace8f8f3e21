// The managed wrappers through which scripts see engine objects: one per
// native object and script domain, so that a scene object or component always
// comes back as the same managed object (GetComponent<T>() twice gives the
// same wrapper, and so does every other way of reaching it). A wrapper is made
// on first need, of the API class of the object's type with the object's
// handle, and held through a strong GC handle while its native object lives;
// entries of destroyed objects are dropped as new ones come. A cross-binding
// counterpart (the adaptor of a script behaviour) is wrapped by its own script
// instance in that instance's domain. Process-wide and locked; the engine
// objects themselves are main-thread only.
#pragma once

#include <mono/metadata/object.h>

#include <cstddef>

#include "engine/core/object.h"

namespace rovane::script {

class ObjectWrappers {
  public:
    // The wrapper of `object` in `domain` (made when there is none); null for null.
    // std::logic_error when the script API lacks the wrapper class.
    static MonoObject* Get(MonoDomain* domain, engine::Object* object);
    // Makes `wrapper` (a Rovane.Engine.Object) the wrapper of `object` in the
    // wrapper's domain and gives it the object's handle.
    static void Adopt(MonoObject* wrapper, engine::Object* object);
    // The live engine object a wrapper names; null for null, another class or
    // a destroyed object.
    static engine::Object* Resolve(MonoObject* wrapper);
    template <typename T>
    static T* ResolveAs(MonoObject* wrapper) {
        return dynamic_cast<T*>(Resolve(wrapper));
    }
    // Wrappers held, for tests.
    static size_t Count();
};

}  // namespace rovane::script
