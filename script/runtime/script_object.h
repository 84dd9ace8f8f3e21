// A managed object held from native code: a script instance, a boxed value, a
// delegate, a string. Copies share one strong GC handle, so the object lives
// while any copy does. An empty ScriptObject stands for null. Calls on it go
// through ScriptType and ScriptMethod. Any attached thread.
#pragma once

#include <mono/metadata/object.h>

#include <memory>
#include <string>

namespace rovane::script {

namespace detail {
class GcHandle;
}
class ScriptType;

class ScriptObject {
  public:
    ScriptObject() = default;
    static ScriptObject Wrap(MonoObject* object);  // null gives an empty one

    MonoObject* Get() const;
    explicit operator bool() const { return _handle != nullptr; }
    MonoDomain* Domain() const;
    ScriptType Type() const;       // the object's runtime class; the object must not be empty
    std::string ToString() const;  // managed ToString(); "" when empty

    // The same managed object (not managed Equals).
    friend bool operator==(const ScriptObject& a, const ScriptObject& b) { return a.Get() == b.Get(); }

  private:
    std::shared_ptr<detail::GcHandle> _handle;
};

}  // namespace rovane::script
