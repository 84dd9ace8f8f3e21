#include "script/runtime/native_callbacks.h"

#include <stdexcept>

#include "base/format.h"
#include "script/runtime/runtime.h"

namespace rovane::script::detail {

ScriptDelegate DelegateOf(MonoObject* callback, Domain*& domain) {
    if (callback == nullptr) throw std::invalid_argument("the callback is null");
    ScriptDelegate wrapped(ScriptObject::Wrap(callback));
    domain = Runtime::Get().FindDomain(mono_object_get_domain(callback));
    if (domain == nullptr) throw std::invalid_argument("the callback does not belong to a script domain");
    return wrapped;
}

void RequireMethodSignature(const Domain& domain, const ScriptDelegate& wrapped,
                            const std::vector<std::string>& signature) {
    auto& delegates = const_cast<Domain&>(domain).Delegates();
    if (!delegates.HasMethodDelegate(signature)) {
        std::string names;
        for (const auto& name : signature) names += (names.empty() ? "" : ", ") + name;
        throw std::invalid_argument(base::Format("no method delegate signature registered for ({0})", names));
    }
    if (wrapped.ParameterTypes().size() != signature.size()) {
        throw std::invalid_argument(base::Format("the script delegate takes {0} arguments, not {1}",
                                                 wrapped.ParameterTypes().size(), signature.size()));
    }
}

}  // namespace rovane::script::detail
