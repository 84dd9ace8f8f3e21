// Default handlers of the script API's binding records and of
// ClassBind.AddClass (the generated call bindings name them). Main thread,
// except Release (the collector's finaliser thread).
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <memory>

#include "binding/class_bind.h"
#include "binding/class_bind_record_handles.h"
#include "script/detail/mono_support.h"
#include "script/managed_error.h"
#include "script/object_handles.h"

namespace binding_api {
namespace {

// Turns a handle into its record, or throws a managed ObjectDisposedException when the handle is
// no longer known. The caller shares ownership while it uses the record, so a release on the
// finaliser thread cannot destroy it halfway through an accessor.
std::shared_ptr<_ClassBind> RecordOf(int64_t handle) {
    auto record = ClassBindRecordHandles::Find(handle);
    if (!record) throw script::ManagedError("System", "ObjectDisposedException", "the binding record was released");
    return record;
}

// Makes a new managed string in the calling thread's current domain, so scripts get a copy and not
// a view of the record's text.
MonoString* Text(const std::string& text) { return script::detail::NewString(mono_domain_get(), text); }

}  // namespace

int64_t _ClassBind_New() { return ClassBindRecordHandles::Add(std::make_shared<_ClassBind>()); }
void _ClassBind_Release(int64_t handle) { ClassBindRecordHandles::Release(handle); }
MonoString* _ClassBind_GetNamespace(int64_t handle) { return Text(RecordOf(handle)->Namespace); }
// Keeps a UTF-8 copy, so the record holds no reference that the collector would have to track.
void _ClassBind_SetNamespace(int64_t handle, MonoString* value) {
    RecordOf(handle)->Namespace = script::detail::ToUtf8(value);
}
MonoString* _ClassBind_GetClass(int64_t handle) { return Text(RecordOf(handle)->Class); }
void _ClassBind_SetClass(int64_t handle, MonoString* value) { RecordOf(handle)->Class = script::detail::ToUtf8(value); }
MonoBoolean _ClassBind_GetActiveAfter(int64_t handle) { return RecordOf(handle)->ActiveAfter; }
// A MonoBoolean is a byte; comparing with 0 makes 2 count as true as well as 1.
void _ClassBind_SetActiveAfter(int64_t handle, MonoBoolean value) { RecordOf(handle)->ActiveAfter = value != 0; }
MonoBoolean _ClassBind_GetUseConstructor(int64_t handle) { return RecordOf(handle)->UseConstructor; }
void _ClassBind_SetUseConstructor(int64_t handle, MonoBoolean value) { RecordOf(handle)->UseConstructor = value != 0; }

}  // namespace binding_api
