#include "script/api/asset_wrappers.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "engine/assets/data_asset.h"
#include "engine/assets/json_asset.h"
#include "engine/assets/text_asset.h"
#include "engine/rendering/sprite.h"
#include "script/api/managed_error.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/domain.h"
#include "script/runtime/script_method.h"

namespace rovane::script {

std::pair<std::string, std::string> AssetWrappers::Contents(const engine::Asset& asset) {
    if (auto* text = dynamic_cast<const engine::TextAsset*>(&asset)) return {asset.typeName(), text->bytes()};
    if (auto* data = dynamic_cast<const engine::DataAsset*>(&asset))
        return {asset.typeName(), data->fields().dump()};
    if (auto* json = dynamic_cast<const engine::JsonAsset*>(&asset))
        return {asset.typeName(), json->document().dump()};
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(&asset)) {
        // Its size, two 32-bit little-endian numbers (scripts draw sprites by path).
        std::string size(8, '\0');
        const int32_t dimensions[2] = {sprite->width(), sprite->height()};
        for (int i = 0; i < 8; ++i) size[i] = static_cast<char>((dimensions[i / 4] >> (8 * (i % 4))) & 0xFF);
        return {asset.typeName(), size};
    }
    throw ManagedError("System.IO", "FileNotFoundException",
                       "not an asset scripts can load: " + asset.name());
}

ScriptObject AssetWrappers::Wrap(Domain& domain, const engine::Asset& asset) {
    auto [type, contents] = Contents(asset);
    auto assetClass = domain.ApiAssembly().FindType("Rovane.Engine.Asset");
    if (!assetClass) throw std::logic_error("the script API lacks Rovane.Engine.Asset");
    auto make = ScriptMethod::Find(*assetClass, "Make", 3);
    if (!make) throw std::logic_error("the script API lacks Rovane.Engine.Asset.Make");
    detail::DomainScope scope(domain.Native());
    MonoArray* array = mono_array_new(domain.Native(), mono_get_byte_class(), contents.size());
    if (!contents.empty()) std::memcpy(mono_array_addr(array, char, 0), contents.data(), contents.size());
    ScriptObject bytes = ScriptObject::Wrap(reinterpret_cast<MonoObject*>(array));
    return make->InvokeForObject({}, {asset.name(), type, bytes});
}

}  // namespace rovane::script
