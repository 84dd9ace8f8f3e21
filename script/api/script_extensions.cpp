/*
 * Owns the native extension stores that script objects name by id, sharing each one by pointer. A
 * caller that has already found a store can go on using it after Free, which drops just the
 * table's share.
 */
#include "script/api/script_extensions.h"

#include <mono/metadata/class.h>

#include "script/api/id_table.h"
#include "script/runtime/detail/api_classes.h"

namespace rovane::script {
namespace {

IdTable<std::shared_ptr<BufferExtension>>& Table() {
    static IdTable<std::shared_ptr<BufferExtension>> table;
    return table;
}

}  // namespace

int64_t ScriptExtensions::Create() {
    return Table().Add(std::make_shared<BufferExtension>());
}

void ScriptExtensions::Free(int64_t id) {
    Table().Remove(id);
}

std::shared_ptr<BufferExtension> ScriptExtensions::Find(int64_t id) {
    return Table().Find(id).value_or(nullptr);
}

std::shared_ptr<BufferExtension> ScriptExtensions::Of(MonoObject* extension) {
    // The check has to come first, because the field read below relies on the object having that
    // class's layout.
    if (!detail::IsApiInstance(extension, "Rovane.Proto.BufferExtension")) return nullptr;
    static MonoClassField* id =
        mono_class_get_field_from_name(detail::ApiClass("Rovane.Proto.BufferExtension"), "_id");
    int64_t value = 0;
    mono_field_get_value(extension, id, &value);
    return Find(value);
}

}  // namespace rovane::script
