// A failure of script code, brought back to C++: what() is the managed
// exception's full text (type, message and script call stack); TypeName() and
// Message() are its parts. When the exception came from a managed throw the
// object is kept (GC handle), so that native code that lets it pass back into
// a script call re-raises the same managed exception. Logged, it reads as the
// script's own exception (base::SelfDescribedError). Copyable value; any thread.
// Script exception types may be adapted (Throw), so catch by reference.
#pragma once

#include <mono/metadata/object.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "base/log.h"

namespace rovane::script {

namespace detail {
class GcHandle;
}

class ScriptException : public std::runtime_error, public base::SelfDescribedError {
  public:
    ScriptException(std::string typeName, std::string message, std::string fullText);
    static ScriptException FromManaged(MonoObject* exception);
    // Throws `exception` (not null) as native code sees it: for an exception of
    // a script type in a domain with an adaptor for "System.Exception", that
    // adaptor's counterpart (a ScriptException of a derived class); otherwise
    // FromManaged(exception).
    [[noreturn]] static void Throw(MonoObject* exception);

    const std::string& TypeName() const { return _typeName; }
    const std::string& Message() const { return _message; }
    // The managed exception object, or null when the failure was made natively.
    MonoObject* ManagedObject() const;

  private:
    std::string _typeName;
    std::string _message;
    std::shared_ptr<detail::GcHandle> _exception;
};

}  // namespace rovane::script
