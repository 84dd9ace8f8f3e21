// The default handler of the script API's calls that only a value-type binder
// serves (the calls of the value types marked [BoundByBinder]): until the
// type's binder is registered in the calling domain, such a call fails in the
// script with System.InvalidOperationException. The API takes these calls only
// once its type's binder is in force, so a script sees this only when it
// reaches a call in another way. Any thread.
#pragma once

#include <stdexcept>

namespace rovane::script {

template <typename R, typename... A>
R BinderOnlyCall(A...) {
    throw std::logic_error(
        "this call is served by a value-type binder, and the script domain has none for its type");
}

}  // namespace rovane::script
