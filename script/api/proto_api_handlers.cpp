// Default handlers of the script API's Rovane.Proto.BufferExtension: the
// native stores behind script messages' unknown fields. Any thread.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "script/api/managed_error.h"
#include "script/api/script_extensions.h"

namespace rovane::script::api {
namespace {

// An id that Find does not know becomes a managed ObjectDisposedException, so a script can tell a
// freed store from an empty one.
std::shared_ptr<BufferExtension> ExtensionOf(int64_t id) {
    auto extension = ScriptExtensions::Find(id);
    if (!extension) throw ManagedError("System", "ObjectDisposedException", "the extension store was freed");
    return extension;
}

}  // namespace

// The script owns the returned id and has to give it back through Free.
int64_t Rovane_Proto_BufferExtension_Create() {
    return ScriptExtensions::Create();
}

// Skips the check in ExtensionOf, so that check raises nothing for an id that is already freed.
void Rovane_Proto_BufferExtension_Free(int64_t id) {
    ScriptExtensions::Free(id);
}

MonoArray* Rovane_Proto_BufferExtension_Fields(int64_t id) {
    std::string_view fields = ExtensionOf(id)->Fields();
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), fields.size());
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!fields.empty()) std::memcpy(mono_array_addr(array, char, 0), fields.data(), fields.size());
    return array;
}

// Counts bytes, not fields: it is the length of the array that Fields would return.
int32_t Rovane_Proto_BufferExtension_Length(int64_t id) {
    return static_cast<int32_t>(ExtensionOf(id)->Fields().size());
}

void Rovane_Proto_BufferExtension_ClearFields(int64_t id) {
    ExtensionOf(id)->Clear();
}

}  // namespace rovane::script::api
