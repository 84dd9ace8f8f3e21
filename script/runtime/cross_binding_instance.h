// The native counterpart of a script instance: a native object (a behaviour
// component, a stepped routine, an exception, a serialiser message, ...) made
// by a cross-binding adaptor. It holds the script instance and the domain it
// lives in, and its overridable members call the instance's methods of the
// same names. Native code reaches the script instance through this interface
// (the class binder, the component redirections, the object wrappers). Thread:
// that of the concrete counterpart.
#pragma once

#include <exception>

#include "script/runtime/script_object.h"

namespace rovane::script {

class Domain;

class CrossBindingInstance {
  public:
    virtual ~CrossBindingInstance() = default;
    // The script instance; empty while none has been set.
    virtual const ScriptObject& ILInstance() const = 0;
    virtual Domain* AppDomain() const = 0;
    // Counterparts that are native exceptions return themselves ready to be
    // thrown (so that they keep their dynamic type); others return null.
    virtual std::exception_ptr AsException() const { return nullptr; }
};

}  // namespace rovane::script
