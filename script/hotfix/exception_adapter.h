// The cross-binding adaptor of script exceptions: an exception of a script
// type (derived from System.Exception) that crosses into native code is
// thrown there as an ExceptionAdapter::Adaptor, a script::ScriptException (so
// what() keeps the script's full text: type, message and script call stack)
// whose members of the exception class's names call the script type's own
// methods of those names. Each member looks its method up once, on the script
// type and its script base types (the class library's System.Exception is
// the native side and not searched); without one, getters give none and
// setters do nothing; a result of another type is an InvalidCastException.
//   Message "get_Message", Data "get_Data" (none unless a dictionary),
//   GetBaseException, InnerException "get_InnerException", TargetSite
//   "get_TargetSite", StackTrace "get_StackTrace", HelpLink "get_HelpLink" /
//   "set_HelpLink", Source "get_Source" / "set_Source", ToString, GetObjectData
//   (info, context), GetType.
// Copyable (native code copies exceptions); the lookups are shared by the
// copies. Any attached thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "script/runtime/adapted_method.h"
#include "script/runtime/cross_binding_adaptor.h"
#include "script/runtime/domain.h"
#include "script/runtime/script_exception.h"

namespace rovane::script {

class ExceptionAdapter : public script::CrossBindingAdaptor {
  public:
    class Adaptor;

    std::string BaseCLRType() const override { return "System.Exception"; }
    std::string AdaptorType() const override { return "ExceptionAdapter.Adaptor"; }
    std::shared_ptr<script::CrossBindingInstance> CreateCLRInstance(
        script::Domain& appdomain, const script::ScriptObject& instance) override;
};

class ExceptionAdapter::Adaptor : public script::ScriptException, public script::CrossBindingInstance {
  public:
    Adaptor(std::shared_ptr<script::Domain> appdomain, script::ScriptObject instance);

    const script::ScriptObject& ILInstance() const override { return _instance; }
    script::Domain* AppDomain() const override { return _appdomain.get(); }
    std::exception_ptr AsException() const override { return std::make_exception_ptr(*this); }

    std::optional<std::string> Message() const;
    std::optional<script::ScriptObject> Data() const;
    std::optional<script::ScriptObject> GetBaseException() const;
    std::optional<script::ScriptObject> InnerException() const;
    std::optional<script::ScriptObject> TargetSite() const;
    std::optional<std::string> StackTrace() const;
    std::optional<std::string> HelpLink() const;
    void SetHelpLink(const std::string& value) const;
    std::optional<std::string> Source() const;
    void SetSource(const std::string& value) const;
    std::optional<std::string> ToString() const;
    void GetObjectData(const script::ScriptObject& info, const script::ScriptObject& context) const;
    std::optional<script::ScriptObject> GetType() const;

  private:
    struct Lookups;
    std::optional<script::Value> CallMember(int member, const script::ValueList& arguments = {}) const;
    std::optional<std::string> Text(int member) const;
    std::optional<script::ScriptObject> ObjectOf(int member, const char* className) const;

    std::shared_ptr<script::Domain> _appdomain;
    script::ScriptObject _instance;
    std::shared_ptr<Lookups> _lookups;
};

}  // namespace rovane::script
