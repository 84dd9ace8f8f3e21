#include "script/runtime/native_type_registry.h"

namespace rovane::script {

void NativeTypeRegistry::RegisterType(std::string name) {
    NativeTypeInfo info;
    info.name = name;
    Store(std::move(info));
}

void NativeTypeRegistry::Store(NativeTypeInfo info) {
    std::lock_guard lock(_mutex);
    std::string key = info.name;
    _types.insert_or_assign(std::move(key), std::move(info));
}

std::optional<NativeTypeInfo> NativeTypeRegistry::Find(std::string_view name) const {
    std::lock_guard lock(_mutex);
    auto found = _types.find(std::string(name));
    if (found == _types.end()) return std::nullopt;
    return found->second;
}

}  // namespace rovane::script
