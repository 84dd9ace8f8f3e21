/*
 * Answers the script side's JSON calls with the mapper's handlers. Registration stores a handler
 * under its domain and then points the script method at one of the call functions here. A call
 * picks the current domain's handlers or, when that domain has none, those of the process-wide
 * mapper, turns its arguments into a type key and plain values, runs the handler and makes a
 * managed object of the result. The default bindings at the end enter through the same call
 * functions.
 */
#include "script/json/script_json_redirections.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/reflection.h>

#include <map>
#include <mutex>
#include <stdexcept>

#include "base/format.h"
#include "script/api/managed_error.h"
#include "script/json/json_mapper.h"
#include "script/json/script_json_provider.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/detail/value_marshal.h"
#include "script/runtime/domain.h"
#include "script/runtime/script_object.h"

namespace rovane::script {
namespace {

// A domain's entry is used whole: once either handler is registered, the process-wide pair no
// longer serves that domain, so both must be registered before its scripts call.
struct Handlers {
    IJsonRedirectionSink::ToJsonHandler toJson;
    IJsonRedirectionSink::ToObjectHandler toObject;
};

// Held only while the map is read or written, never while a handler runs, so a handler may itself
// lead to another JSON call.
std::mutex handlersMutex;
std::map<MonoDomain*, Handlers> handlersByDomain;

// The handlers of the process-wide mapper, for domains that registered none.
class GlobalHandlers : public IJsonRedirectionSink {
  public:
    // The provider goes in first, so that script classes are already known to the mapper when its
    // handlers are taken.
    GlobalHandlers() {
        ScriptJsonProvider::Install(JsonMapper::Global());
        JsonMapper::Global().RegisterRedirections(*this);
    }
    // The method name is ignored: this sink redirects no script method and only keeps the handler.
    void RedirectToJson(std::string_view, ToJsonHandler handler) override {
        handlers.toJson = std::move(handler);
    }
    void RedirectToObject(std::string_view, ToObjectHandler handler) override {
        handlers.toObject = std::move(handler);
    }
    Handlers handlers;
};

// Returns a copy, so the caller works without the lock. The process-wide pair is made once, on the
// first call from a domain without an entry.
Handlers HandlersOfCurrentDomain() {
    {
        std::lock_guard lock(handlersMutex);
        auto found = handlersByDomain.find(mono_domain_get());
        if (found != handlersByDomain.end()) return found->second;
    }
    static GlobalHandlers global;
    return global.handlers;
}

// A type name as the API's string overload gives it: the plain types by
// their mapper keys, anything else as the script type it names.
std::string KeyOf(const std::string& typeName) {
    // "System.Int32" becomes "int32", while "HotUpdateScripts.Level" is not in the table and comes
    // back unchanged.
    static const std::map<std::string, std::string, std::less<>> PLAIN = {
        {"System.String", "string"}, {"System.Boolean", "bool"},  {"System.Int32", "int32"},
        {"System.Int64", "int64"},   {"System.Single", "float"},  {"System.Double", "double"},
        {"System.SByte", "int8"},    {"System.Byte", "uint8"},    {"System.Int16", "int16"},
        {"System.UInt16", "uint16"}, {"System.UInt32", "uint32"}, {"System.UInt64", "uint64"}};
    auto found = PLAIN.find(typeName);
    return found == PLAIN.end() ? typeName : found->second;
}

// A null object has no class to take a key from, so it is answered with the text "null" before any
// handler is looked up.
MonoString* ToJsonCall(MonoObject* value) {
    if (value == nullptr) return detail::NewString(mono_domain_get(), "null");
    Handlers handlers = HandlersOfCurrentDomain();
    auto [key, plain] = ScriptJsonProvider::Shared()->Keyed(value);
    return detail::NewStringInCall(mono_domain_get(), handlers.toJson(key, plain));
}

MonoObject* ToObjectCall(MonoString* json, MonoString* typeName) {
    if (typeName == nullptr) throw ManagedError("System", "ArgumentNullException", "typeName");
    Handlers handlers = HandlersOfCurrentDomain();
    return ScriptJsonProvider::ToManaged(
        mono_domain_get(), handlers.toObject(KeyOf(detail::ToUtf8(typeName)), detail::ToUtf8(json)));
}

MonoObject* ToObjectOfTypeCall(MonoString* json, MonoObject* type) {
    if (type == nullptr) throw ManagedError("System", "ArgumentNullException", "type");
    Handlers handlers = HandlersOfCurrentDomain();
    MonoClass* klass =
        mono_class_from_mono_type(mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(type)));
    // Besides naming the class, this call makes the provider remember it, so it must come before
    // the handler imports by that key.
    std::string key = ScriptJsonProvider::Shared()->KeyOf(klass);
    MonoObject* made =
        ScriptJsonProvider::ToManaged(mono_domain_get(), handlers.toObject(key, detail::ToUtf8(json)));
    // The handler may return a value of any type, so the result is checked before script code
    // treats it as `klass`. Derived classes pass, and so does null.
    if (made != nullptr && mono_object_isinst(made, klass) == nullptr) {
        throw ManagedError("System", "InvalidCastException",
                           base::Format("the JSON mapper made a {0} for {1}",
                                        detail::ClassFullName(mono_object_get_class(made)), key));
    }
    return made;
}

}  // namespace

// The handler is stored before the method is redirected, so the first redirected call already
// finds it. Registering again for the same domain replaces the handler.
void ScriptJsonRedirections::RedirectToJson(std::string_view method, ToJsonHandler handler) {
    {
        std::lock_guard lock(handlersMutex);
        handlersByDomain[_domain.Native()].toJson = std::move(handler);
    }
    _domain.RegisterMethodRedirection(method, RedirectionHandler::Of(&ToJsonCall));
}

// Only the overload taking a type name is redirected here; ToObjectOfTypeCall uses the same stored
// handler when its binding below is called.
void ScriptJsonRedirections::RedirectToObject(std::string_view method, ToObjectHandler handler) {
    {
        std::lock_guard lock(handlersMutex);
        handlersByDomain[_domain.Native()].toObject = std::move(handler);
    }
    _domain.RegisterMethodRedirection(method, RedirectionHandler::Of(&ToObjectCall));
}

namespace api {

// Default handlers of the generated bindings: the process-wide mapper.
MonoString* Rovane_Json_JsonMapper_ToJson(MonoObject* value) {
    return ToJsonCall(value);
}
MonoObject* Rovane_Json_JsonMapper_ToObject(MonoString* json, MonoString* typeName) {
    return ToObjectCall(json, typeName);
}
MonoObject* Rovane_Json_JsonMapper_ToObjectOfType(MonoString* json, MonoObject* type) {
    return ToObjectOfTypeCall(json, type);
}

}  // namespace api
}  // namespace rovane::script
