// A managed delegate held from native code (a script method wrapped in the
// runtime's generic Action or Func). Invoke() may be called from any thread: a
// thread that is not attached is attached for the call and detached after it.
// Managed exceptions come back as ScriptException. Copyable value.
#pragma once

#include <string>
#include <vector>

#include "script/runtime/script_value.h"

namespace rovane::script {

class ScriptDelegate {
  public:
    ScriptDelegate() = default;
    // `target` must be a managed delegate; std::invalid_argument otherwise.
    explicit ScriptDelegate(ScriptObject target);

    const ScriptObject& Object() const { return _target; }
    // Full names of the parameter types, in order, and of the result type ("System.Void" for none).
    std::vector<std::string> ParameterTypes() const;
    std::string ResultType() const;

    Value Invoke(const ValueList& arguments) const;

  private:
    ScriptObject _target;
};

}  // namespace rovane::script
