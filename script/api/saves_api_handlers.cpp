// Default handlers of the script API's PlayerPrefs (the engine's store of the
// game's saves) and Application. Main thread only.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <string>

#include "base/files.h"
#include "engine/core/engine.h"
#include "script/runtime/detail/mono_support.h"

namespace rovane::script::api {

namespace {

// Asks for the engine on each call instead of caching it, so a replaced engine is picked up. The
// logic_error reaches a script as an InvalidOperationException.
engine::Engine& CurrentEngine() {
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) throw std::logic_error("the saves need a running engine");
    return *engine;
}

engine::Preferences& Saves() {
    return CurrentEngine().playerPrefs();
}

}  // namespace

// Sets the value in the store; Write is the handler that asks for saving.
void Rovane_Engine_PlayerPrefs_StoreInt(MonoString* key, int32_t value) {
    Saves().SetInt(detail::ToUtf8(key), value);
}

int32_t Rovane_Engine_PlayerPrefs_ReadInt(MonoString* key, int32_t defaultValue) {
    return Saves().GetInt(detail::ToUtf8(key), defaultValue);
}

void Rovane_Engine_PlayerPrefs_StoreFloat(MonoString* key, float value) {
    Saves().SetFloat(detail::ToUtf8(key), value);
}

float Rovane_Engine_PlayerPrefs_ReadFloat(MonoString* key, float defaultValue) {
    return Saves().GetFloat(detail::ToUtf8(key), defaultValue);
}

void Rovane_Engine_PlayerPrefs_StoreString(MonoString* key, MonoString* value) {
    Saves().SetString(detail::ToUtf8(key), detail::ToUtf8(value));
}

// The default is converted to UTF-8 and the answer back into a new managed string, so a script
// must compare it by content, not by reference.
MonoString* Rovane_Engine_PlayerPrefs_ReadString(MonoString* key, MonoString* defaultValue) {
    return detail::NewString(mono_domain_get(),
                             Saves().GetString(detail::ToUtf8(key), detail::ToUtf8(defaultValue)));
}

MonoBoolean Rovane_Engine_PlayerPrefs_Contains(MonoString* key) {
    return Saves().HasKey(detail::ToUtf8(key)) ? 1 : 0;
}

void Rovane_Engine_PlayerPrefs_Remove(MonoString* key) {
    Saves().DeleteKey(detail::ToUtf8(key));
}

void Rovane_Engine_PlayerPrefs_RemoveAll() {
    Saves().DeleteAll();
}

// Failure comes back as 0 and raises nothing, so a script that cares has to check the result.
MonoBoolean Rovane_Engine_PlayerPrefs_Write() {
    return Saves().Save() ? 1 : 0;
}

MonoString* Rovane_Engine_Application_GetPersistentDataPath() {
    const std::string& folder = CurrentEngine().application().persistentDataPath;
    // The folder is created before its path is handed out, so a script can open files in it at
    // once; doing so on each call also restores a folder deleted meanwhile.
    base::CreateDirectories(folder);
    return detail::NewString(mono_domain_get(), folder);
}

}  // namespace rovane::script::api
