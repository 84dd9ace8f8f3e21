// A failure that native handlers of script calls raise as a managed exception
// of a given class, e.g. ManagedError("System", "NullReferenceException", "...")
// when a script calls a component operation on a destroyed scene object. Other
// C++ exceptions reach scripts as System.InvalidOperationException (or
// System.ArgumentException for std::invalid_argument).
#pragma once

#include <stdexcept>
#include <string>

namespace rovane::script {

class ManagedError : public std::runtime_error {
  public:
    ManagedError(std::string classNamespace, std::string className, const std::string& message)
        : std::runtime_error(message),
          _namespace(std::move(classNamespace)),
          _className(std::move(className)) {}

    const std::string& ClassNamespace() const { return _namespace; }
    const std::string& ClassName() const { return _className; }

  private:
    std::string _namespace;
    std::string _className;
};

}  // namespace rovane::script
