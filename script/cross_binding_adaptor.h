// Lets script classes derive from a native base class or interface: the
// adaptor names that base type and makes, for a script instance, the native
// counterpart that native code sees (for behaviours, a component). A domain
// keeps one adaptor per base type (a later one for the same type is ignored).
// Shared by the domain and whoever registered it; main thread.
#pragma once

#include <memory>
#include <string>

#include "script/script_object.h"

namespace script {

class Domain;

class CrossBindingAdaptor {
public:
    virtual ~CrossBindingAdaptor() = default;
    // Full name of the native base type that script classes derive from.
    virtual std::string BaseCLRType() const = 0;
    // Name of the native adaptor type that stands for such script instances.
    virtual std::string AdaptorType() const = 0;
    // The native counterpart of `instance`.
    virtual std::shared_ptr<void> CreateCLRInstance(Domain& domain, const ScriptObject& instance) = 0;
};

}  // namespace script
