/*
 * Routes the script's JSON calls to native handlers stored per Mono domain. The two Redirect
 * methods store a handler and then point the script method at ToJsonCall or ToObjectCall. When the
 * script calls, these look up the handlers of the current domain, or those of the process-wide
 * mapper if the domain has no entry, and convert the values on the way in and out. The key given
 * to a handler is a short name such as "int32" for plain types and the full class name for others.
 */
#include "script/script_json_redirections.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>

#include <map>
#include <mutex>
#include <stdexcept>

#include "base/format.h"
#include "script/detail/mono_support.h"
#include "script/detail/value_marshal.h"
#include "script/domain.h"
#include "script/json_mapper.h"
#include "script/managed_error.h"
#include "script/script_object.h"

namespace script {
namespace {

struct Handlers {
    IJsonRedirectionSink::ToJsonHandler toJson;
    IJsonRedirectionSink::ToObjectHandler toObject;
};

// Guards the map only; handlers are called after it is released.
std::mutex handlersMutex;
std::map<MonoDomain*, Handlers> handlersByDomain;

// The handlers of the process-wide mapper, for domains that registered none.
class GlobalHandlers : public IJsonRedirectionSink {
public:
    // Passes itself to the mapper as the sink, so the two overrides below catch the mapper's
    // handlers. They ignore the method name, as only the handlers are wanted.
    GlobalHandlers() { JsonMapper::Global().RegisterRedirections(*this); }
    void RedirectToJson(std::string_view, ToJsonHandler handler) override { handlers.toJson = std::move(handler); }
    void RedirectToObject(std::string_view, ToObjectHandler handler) override { handlers.toObject = std::move(handler); }
    Handlers handlers;
};

// Returns a copy, so the handlers can run without the lock and a registration made meanwhile does
// not alter a call under way. The inner block ends the lock before the process-wide mapper is
// first set up.
Handlers HandlersOfCurrentDomain() {
    {
        std::lock_guard lock(handlersMutex);
        auto found = handlersByDomain.find(mono_domain_get());
        if (found != handlersByDomain.end()) return found->second;
    }
    static GlobalHandlers global;
    return global.handlers;
}

struct Keyed {
    std::string key;
    std::any value;
};

// Strings are dealt with first because they are reference types and cannot be unboxed. For other
// reference types data is null, which is harmless since it is read only after the name has matched
// a value type. A boxed System.Int32 of 7 becomes {"int32", 7}; a type not listed, structs
// included, is wrapped whole under its full name.
Keyed FromScript(MonoObject* object) {
    MonoClass* klass = mono_object_get_class(object);
    std::string name = detail::ClassFullName(klass);
    if (name == "System.String") return {"string", detail::ToUtf8(reinterpret_cast<MonoString*>(object))};
    void* data = mono_class_is_valuetype(klass) ? mono_object_unbox(object) : nullptr;
    if (name == "System.Boolean") return {"bool", *static_cast<MonoBoolean*>(data) != 0};
    if (name == "System.Int32") return {"int32", *static_cast<int32_t*>(data)};
    if (name == "System.Int64") return {"int64", *static_cast<int64_t*>(data)};
    if (name == "System.Single") return {"float", *static_cast<float*>(data)};
    if (name == "System.Double") return {"double", *static_cast<double*>(data)};
    return {name, ScriptObject::Wrap(object)};
}

// Must give the same keys as FromScript, so that a type is known by one key in both directions:
// "System.Int32" becomes "int32", while "Game.Hero" stays as it is.
std::string KeyOf(const std::string& typeName) {
    static const std::map<std::string, std::string, std::less<>> PLAIN = {
        {"System.String", "string"}, {"System.Boolean", "bool"}, {"System.Int32", "int32"},
        {"System.Int64", "int64"},   {"System.Single", "float"}, {"System.Double", "double"}};
    auto found = PLAIN.find(typeName);
    return found == PLAIN.end() ? typeName : found->second;
}

// any_cast matches the exact type and converts nothing, so each type needs its own branch: an
// int64_t holding 5 passes over the int32_t test and is taken by the next. An empty value becomes
// std::monostate, and a type without a branch, such as unsigned int, throws.
MonoObject* ToScript(const std::any& value) {
    Value plain;
    if (!value.has_value()) {
        plain = std::monostate{};
    } else if (auto* text = std::any_cast<std::string>(&value)) {
        plain = *text;
    } else if (auto* flag = std::any_cast<bool>(&value)) {
        plain = *flag;
    } else if (auto* v32 = std::any_cast<int32_t>(&value)) {
        plain = *v32;
    } else if (auto* v64 = std::any_cast<int64_t>(&value)) {
        plain = *v64;
    } else if (auto* single = std::any_cast<float>(&value)) {
        plain = *single;
    } else if (auto* real = std::any_cast<double>(&value)) {
        plain = *real;
    } else if (auto* object = std::any_cast<ScriptObject>(&value)) {
        plain = *object;
    } else {
        throw std::invalid_argument("the JSON mapper made a value that scripts cannot hold");
    }
    return detail::ToObject(mono_domain_get(), plain);
}

MonoString* ToJsonCall(MonoObject* value) {
    // Answered without a handler, because FromScript needs an object to ask for its class.
    if (value == nullptr) return detail::NewString(mono_domain_get(), "null");
    Handlers handlers = HandlersOfCurrentDomain();
    Keyed keyed = FromScript(value);
    return detail::NewString(mono_domain_get(), handlers.toJson(keyed.key, keyed.value));
}

// The type name is required, since it is the only thing that tells the handler what to build.
MonoObject* ToObjectCall(MonoString* json, MonoString* typeName) {
    if (typeName == nullptr) throw ManagedError("System", "ArgumentNullException", "typeName");
    Handlers handlers = HandlersOfCurrentDomain();
    return ToScript(handlers.toObject(KeyOf(detail::ToUtf8(typeName)), detail::ToUtf8(json)));
}

}  // namespace

// The map key is the native domain, which HandlersOfCurrentDomain compares with mono_domain_get().
// The handler is stored before the method is redirected, so the first redirected call already
// finds it. A later call for the same domain replaces the handler.
void ScriptJsonRedirections::RedirectToJson(std::string_view method, ToJsonHandler handler) {
    {
        std::lock_guard lock(handlersMutex);
        handlersByDomain[_domain.Native()].toJson = std::move(handler);
    }
    _domain.RegisterMethodRedirection(method, RedirectionHandler::Of(&ToJsonCall));
}

// Same order as RedirectToJson; it fills the other half of the domain's entry and leaves toJson
// alone.
void ScriptJsonRedirections::RedirectToObject(std::string_view method, ToObjectHandler handler) {
    {
        std::lock_guard lock(handlersMutex);
        handlersByDomain[_domain.Native()].toObject = std::move(handler);
    }
    _domain.RegisterMethodRedirection(method, RedirectionHandler::Of(&ToObjectCall));
}

namespace api {

// Default handlers of the generated bindings: the process-wide mapper.
MonoString* Rovane_Json_JsonMapper_ToJson(MonoObject* value) { return ToJsonCall(value); }
// Like ToJson above, this goes through the shared call, so a domain with registered handlers gets
// its own here too.
MonoObject* Rovane_Json_JsonMapper_ToObject(MonoString* json, MonoString* typeName) { return ToObjectCall(json, typeName); }

}  // namespace api
}  // namespace script
