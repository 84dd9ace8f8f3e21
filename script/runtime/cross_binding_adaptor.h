// Lets script classes derive from a native base class or implement native
// interfaces: a registration object that answers four questions, in this
// order: which single native type it adapts (or none), which native interfaces
// it adapts (given instead of a single type), which adaptor class stands in for
// such script instances, and how to make that adaptor object (the instance's
// native counterpart) for a domain and an instance. Native types are named as
// scripts know them ("Rovane.Engine.Behaviour", "System.Exception"). A domain
// keeps one adaptor per adapted type (a later one for the same type is
// ignored). Shared by the domain and whoever registered it; registered on the
// main thread, used from any thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/runtime/cross_binding_instance.h"
#include "script/runtime/script_object.h"

namespace rovane::script {

class Domain;

class CrossBindingAdaptor {
  public:
    virtual ~CrossBindingAdaptor() = default;
    // Full name of the single native type that script classes derive from;
    // empty when the adaptor adapts a list of interfaces instead.
    virtual std::string BaseCLRType() const = 0;
    // The native interfaces adapted, when there is no single type.
    virtual std::vector<std::string> BaseCLRTypes() const { return {}; }
    // Name of the native adaptor class that stands for such script instances.
    virtual std::string AdaptorType() const = 0;
    // A new native counterpart of `instance` in `appdomain`.
    virtual std::shared_ptr<CrossBindingInstance> CreateCLRInstance(Domain& appdomain,
                                                                    const ScriptObject& instance) = 0;
};

}  // namespace rovane::script
