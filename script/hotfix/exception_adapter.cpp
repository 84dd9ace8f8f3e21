#include "script/hotfix/exception_adapter.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>

#include <array>
#include <mutex>

#include "script/api/managed_error.h"

namespace rovane::script {

namespace {

enum Member {
    MESSAGE,
    DATA,
    BASE_EXCEPTION,
    INNER_EXCEPTION,
    TARGET_SITE,
    STACK_TRACE,
    GET_HELP_LINK,
    SET_HELP_LINK,
    GET_SOURCE,
    SET_SOURCE,
    TO_STRING,
    GET_OBJECT_DATA,
    GET_TYPE,
    MEMBER_COUNT
};

struct MemberInfo {
    const char* method;
    int parameters;
};

constexpr std::array<MemberInfo, MEMBER_COUNT> MEMBERS{{{"get_Message", 0},
                                                        {"get_Data", 0},
                                                        {"GetBaseException", 0},
                                                        {"get_InnerException", 0},
                                                        {"get_TargetSite", 0},
                                                        {"get_StackTrace", 0},
                                                        {"get_HelpLink", 0},
                                                        {"set_HelpLink", 1},
                                                        {"get_Source", 0},
                                                        {"set_Source", 1},
                                                        {"ToString", 0},
                                                        {"GetObjectData", 2},
                                                        {"GetType", 0}}};

MonoClass* CorlibClass(const char* space, const char* name) {
    return mono_class_from_name(mono_get_corlib(), space, name);
}

[[noreturn]] void WrongResult(const char* method, const char* expected) {
    throw script::ManagedError("System", "InvalidCastException",
                               std::string(method) + " did not return " + expected);
}

}  // namespace

struct ExceptionAdapter::Adaptor::Lookups {
    std::mutex mutex;
    std::array<std::optional<script::AdaptedMethod>, MEMBER_COUNT> methods;
    std::array<bool, MEMBER_COUNT> got{};
};

std::shared_ptr<script::CrossBindingInstance> ExceptionAdapter::CreateCLRInstance(
    script::Domain& appdomain, const script::ScriptObject& instance) {
    return std::make_shared<Adaptor>(appdomain.shared_from_this(), instance);
}

ExceptionAdapter::Adaptor::Adaptor(std::shared_ptr<script::Domain> appdomain, script::ScriptObject instance)
    : script::ScriptException(script::ScriptException::FromManaged(instance.Get())),
      _appdomain(std::move(appdomain)),
      _instance(std::move(instance)),
      _lookups(std::make_shared<Lookups>()) {}

std::optional<script::Value> ExceptionAdapter::Adaptor::CallMember(int member,
                                                                   const script::ValueList& arguments) const {
    std::optional<script::AdaptedMethod> method;
    {
        std::lock_guard lock(_lookups->mutex);
        if (!_lookups->got[member]) {
            _lookups->methods[member] = script::AdaptedMethod::Find(_instance.Type(), MEMBERS[member].method,
                                                                    MEMBERS[member].parameters);
            _lookups->got[member] = true;
        }
        method = _lookups->methods[member];
    }
    if (!method) return std::nullopt;
    return method->Invoke(_instance, arguments);
}

std::optional<std::string> ExceptionAdapter::Adaptor::Text(int member) const {
    auto result = CallMember(member);
    if (!result || std::holds_alternative<std::monostate>(*result)) return std::nullopt;
    if (auto* text = std::get_if<std::string>(&*result)) return *text;
    WrongResult(MEMBERS[member].method, "a string");
}

std::optional<script::ScriptObject> ExceptionAdapter::Adaptor::ObjectOf(int member,
                                                                        const char* className) const {
    auto result = CallMember(member);
    if (!result || std::holds_alternative<std::monostate>(*result)) return std::nullopt;
    auto* object = std::get_if<script::ScriptObject>(&*result);
    std::string name(className);
    auto dot = name.rfind('.');
    MonoClass* expected = CorlibClass(name.substr(0, dot).c_str(), name.substr(dot + 1).c_str());
    if (object == nullptr || mono_object_isinst(object->Get(), expected) == nullptr) {
        WrongResult(MEMBERS[member].method, className);
    }
    return *object;
}

std::optional<std::string> ExceptionAdapter::Adaptor::Message() const {
    return Text(MESSAGE);
}

std::optional<script::ScriptObject> ExceptionAdapter::Adaptor::Data() const {
    auto result = CallMember(DATA);
    auto* object = result ? std::get_if<script::ScriptObject>(&*result) : nullptr;
    if (object == nullptr || !*object) return std::nullopt;
    if (mono_object_isinst(object->Get(), CorlibClass("System.Collections", "IDictionary")) == nullptr)
        return std::nullopt;
    return *object;
}

std::optional<script::ScriptObject> ExceptionAdapter::Adaptor::GetBaseException() const {
    return ObjectOf(BASE_EXCEPTION, "System.Exception");
}

std::optional<script::ScriptObject> ExceptionAdapter::Adaptor::InnerException() const {
    return ObjectOf(INNER_EXCEPTION, "System.Exception");
}

std::optional<script::ScriptObject> ExceptionAdapter::Adaptor::TargetSite() const {
    return ObjectOf(TARGET_SITE, "System.Reflection.MethodBase");
}

std::optional<std::string> ExceptionAdapter::Adaptor::StackTrace() const {
    return Text(STACK_TRACE);
}

std::optional<std::string> ExceptionAdapter::Adaptor::HelpLink() const {
    return Text(GET_HELP_LINK);
}

void ExceptionAdapter::Adaptor::SetHelpLink(const std::string& value) const {
    CallMember(SET_HELP_LINK, {value});
}

std::optional<std::string> ExceptionAdapter::Adaptor::Source() const {
    return Text(GET_SOURCE);
}

void ExceptionAdapter::Adaptor::SetSource(const std::string& value) const {
    CallMember(SET_SOURCE, {value});
}

std::optional<std::string> ExceptionAdapter::Adaptor::ToString() const {
    return Text(TO_STRING);
}

void ExceptionAdapter::Adaptor::GetObjectData(const script::ScriptObject& info,
                                              const script::ScriptObject& context) const {
    CallMember(GET_OBJECT_DATA, {info, context});
}

std::optional<script::ScriptObject> ExceptionAdapter::Adaptor::GetType() const {
    return ObjectOf(GET_TYPE, "System.Type");
}

}  // namespace rovane::script
