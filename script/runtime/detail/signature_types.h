// Whether the real types of a script delegate are the types a delegate
// signature names. Signature names are full type names as the framework
// writes them: "System.Int32", "System.Object[]",
// "System.Collections.Generic.List`1<System.Int32>" (nested generics and
// arrays of them too), and INSTANCE_TYPE for any class of the domain's script
// assemblies. A name resolves to a type of the framework (mscorlib, System,
// System.Core) first, then of the domain's script assemblies and API, and is
// compared with the delegate's types as a type, not as a text: a script class
// that carries a framework name does not match, and nor does a base class or
// an interface of the named type. The calling thread must be attached.
#pragma once

#include <mono/metadata/object.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rovane::script {
class Domain;
}

namespace rovane::script::detail {

// True when `actual` is the type `name` stands for in `domain`.
// std::invalid_argument for a name that cannot be read.
bool TypeIsNamed(const Domain& domain, MonoType* actual, std::string_view name);

// True when the Invoke method of the delegate object `wrapped` takes exactly
// `parameters` and returns `result` (none: returns nothing).
bool DelegateHasSignature(const Domain& domain, MonoObject* wrapped,
                          const std::vector<std::string>& parameters,
                          const std::optional<std::string>& result);

}  // namespace rovane::script::detail
