#include "hotfix/register_clr_method_redirection_helper.h"

#include <mono/metadata/object.h>

#include <string>

#include "base/log.h"
#include "script/detail/mono_support.h"
#include "services/log.h"

namespace Rovane::Helper {
namespace {

// A message "hp=5" becomes "hp=5", a line feed and the stack. Outside a script domain the stack is
// left out, but the line feed stays.
std::string WithStack(MonoObject* message) {
    std::string text = script::detail::ObjectText(message);
    text += "\n";
    if (script::Domain* domain = script::Domain::Current()) text += domain->Debugger().GetStackTrace();
    return text;
}

void Log(MonoObject* message) { base::Debug::Log(WithStack(message)); }
void LogWarning(MonoObject* message) { base::Debug::LogWarning(WithStack(message)); }
void LogError(MonoObject* message) { base::Debug::LogError(WithStack(message)); }
void Print(MonoObject* message) { Core::Log::Print(WithStack(message)); }
void PrintWarning(MonoObject* message) { Core::Log::PrintWarning(WithStack(message)); }
void PrintError(MonoObject* message) { Core::Log::PrintError(WithStack(message)); }

}  // namespace

void RegisterCLRMethodRedirectionHelper::Register(script::Domain& appdomain) {
    using script::RedirectionHandler;
    appdomain.RegisterMethodRedirection("Rovane.Engine.Debug::Log", RedirectionHandler::Of(&Log));
    appdomain.RegisterMethodRedirection("Rovane.Engine.Debug::LogWarning", RedirectionHandler::Of(&LogWarning));
    appdomain.RegisterMethodRedirection("Rovane.Engine.Debug::LogError", RedirectionHandler::Of(&LogError));
    appdomain.RegisterMethodRedirection("Rovane.Core.Log::Print", RedirectionHandler::Of(&Print));
    appdomain.RegisterMethodRedirection("Rovane.Core.Log::PrintWarning", RedirectionHandler::Of(&PrintWarning));
    appdomain.RegisterMethodRedirection("Rovane.Core.Log::PrintError", RedirectionHandler::Of(&PrintError));
}

}  // namespace Rovane::Helper
