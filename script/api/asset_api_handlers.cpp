// Default handlers of the script API's asset loads (Assets.Load<T>,
// LoadAsync<T>, LoadSceneAsync and AssetRequest): the loader's assets are
// copied out for the script as their stored type and bytes (a text asset's
// bytes, a JSON document's text), so that the script's asset stays valid when
// the loader unloads its bundle. Failures reach the script as a
// FileNotFoundException with the loader's error text. Main thread, like the
// loader.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "assets/assets.h"
#include "engine/assets/data_asset.h"
#include "engine/assets/json_asset.h"
#include "engine/assets/text_asset.h"
#include "script/api/asset_wrappers.h"
#include "script/api/managed_error.h"
#include "script/api/script_asset_requests.h"
#include "script/runtime/detail/mono_support.h"

namespace rovane::script::api {
namespace {

void Store(MonoString** storedType, MonoArray** bytes, const engine::Asset& asset) {
    auto [type, contents] = AssetWrappers::Contents(asset);
    MonoDomain* domain = mono_domain_get();
    MonoArray* array = mono_array_new(domain, mono_get_byte_class(), contents.size());
    if (!contents.empty()) std::memcpy(mono_array_addr(array, char, 0), contents.data(), contents.size());
    mono_gc_wbarrier_generic_store(storedType,
                                   reinterpret_cast<MonoObject*>(detail::NewString(domain, type)));
    mono_gc_wbarrier_generic_store(bytes, reinterpret_cast<MonoObject*>(array));
}

std::shared_ptr<assets::AssetRequest> RequestOf(int64_t id) {
    auto request = ScriptAssetRequests::Find(id);
    if (!request) throw ManagedError("System", "InvalidOperationException", "the asset request was released");
    return request;
}

}  // namespace

void Rovane_Engine_Assets_LoadAsset(MonoString* path, MonoString* type, MonoString** storedType,
                                    MonoArray** bytes) {
    auto request = assets::Assets::LoadAsset(detail::ToUtf8(path), detail::ToUtf8(type));
    if (!request) throw ManagedError("System", "ArgumentException", "invalid path");
    // The asset is copied out below; the loader may unload it when nobody else holds it.
    struct Reference {
        std::shared_ptr<assets::AssetRequest> request;
        ~Reference() { request->Release(); }
    } reference{request};
    if (!request->error.empty()) throw ManagedError("System.IO", "FileNotFoundException", request->error);
    if (!request->asset)
        throw ManagedError("System.IO", "FileNotFoundException", "no asset at " + request->url);
    Store(storedType, bytes, *request->asset);
}

int64_t Rovane_Engine_Assets_LoadAssetAsync(MonoString* path, MonoString* type) {
    auto request = assets::Assets::LoadAssetAsync(detail::ToUtf8(path), detail::ToUtf8(type));
    if (!request) throw ManagedError("System", "ArgumentException", "invalid path");
    return ScriptAssetRequests::Add(std::move(request), true);
}

int64_t Rovane_Engine_Assets_LoadScene(MonoString* path, MonoBoolean additive) {
    auto request = assets::Assets::LoadSceneAsync(detail::ToUtf8(path), additive != 0);
    if (!request) throw ManagedError("System", "ArgumentException", "invalid path");
    return ScriptAssetRequests::Add(std::move(request), false);
}

MonoBoolean Rovane_Engine_AssetRequest_IsDone(int64_t id) {
    return RequestOf(id)->IsDone();
}

float Rovane_Engine_AssetRequest_Progress(int64_t id) {
    return RequestOf(id)->Progress();
}

MonoString* Rovane_Engine_AssetRequest_Error(int64_t id) {
    auto request = RequestOf(id);
    if (!request->IsDone() || request->error.empty()) return nullptr;
    return detail::NewString(mono_domain_get(), request->error);
}

MonoBoolean Rovane_Engine_AssetRequest_Result(int64_t id, MonoString** storedType, MonoArray** bytes) {
    auto request = RequestOf(id);
    if (!request->IsDone() || !request->error.empty() || !request->asset) return false;
    Store(storedType, bytes, *request->asset);
    return true;
}

void Rovane_Engine_AssetRequest_Release(int64_t id) {
    ScriptAssetRequests::Release(id);
}

}  // namespace rovane::script::api
