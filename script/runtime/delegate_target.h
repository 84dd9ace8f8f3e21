// The one method that a single-cast script delegate calls and the object it
// calls it on, found once so that native code that calls the delegate often
// (a listener per click) can enter that method through Mono's unmanaged
// thunk of it, as the delegate itself would, without the delegate's Invoke
// in between. Only delegates whose call is exactly that plain entry qualify:
// one target, a method that is not virtual and not generic, of a reference
// type, static with no target or an instance method with one. Others (a
// combined delegate, a virtual or generic method, a value type's method)
// have no DelegateTarget and are called through Invoke. Main thread or any
// attached thread.
#pragma once

#include <mono/metadata/object.h>

#include <optional>

#include "script/runtime/script_delegate.h"
#include "script/runtime/script_object.h"

namespace rovane::script {

struct DelegateTarget {
    MonoMethod* method = nullptr;
    // The instance the method runs on; empty for a static method.
    ScriptObject instance;

    static std::optional<DelegateTarget> Of(const ScriptDelegate& wrapped);
};

}  // namespace rovane::script
