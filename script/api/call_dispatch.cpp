#include <mono/metadata/appdomain.h>
#include <mono/metadata/exception.h>

#include <cstdlib>
#include <stdexcept>

#include "base/format.h"
#include "base/log.h"
#include "script/api/call_binding_table.h"
#include "script/api/managed_error.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"
#include "script/runtime/script_exception.h"

namespace rovane::script {
namespace detail {

const RedirectionHandler& WinningHandler(const CallBinding& binding) {
    Domain* domain = Domain::Current();
    if (domain == nullptr)
        throw std::logic_error(base::Format("{0} was called outside a script domain", binding.name));
    const RedirectionHandler* handler = domain->FindRedirection(binding);
    if (handler == nullptr) {
        throw std::logic_error(
            base::Format("{0} has no handler in the script domain {1}", binding.name, domain->Name()));
    }
    return *handler;
}

MonoException* ManagedException(std::exception_ptr error) noexcept {
    try {
        try {
            std::rethrow_exception(error);
        } catch (const ScriptException& failure) {
            if (MonoObject* original = failure.ManagedObject())
                return reinterpret_cast<MonoException*>(original);
            return mono_exception_from_name_msg(mono_get_corlib(), "System", "InvalidOperationException",
                                                failure.what());
        } catch (const ManagedError& failure) {
            MonoImage* corlib = mono_get_corlib();
            return mono_exception_from_name_msg(corlib, failure.ClassNamespace().c_str(),
                                                failure.ClassName().c_str(), failure.what());
        } catch (const std::invalid_argument& failure) {
            return mono_exception_from_name_msg(mono_get_corlib(), "System", "ArgumentException",
                                                failure.what());
        } catch (const std::exception& failure) {
            return mono_exception_from_name_msg(mono_get_corlib(), "System", "InvalidOperationException",
                                                base::ExceptionText(failure).c_str());
        } catch (...) {
            return mono_exception_from_name_msg(mono_get_corlib(), "System", "InvalidOperationException",
                                                "a native handler failed");
        }
    } catch (...) {
        // Even building the managed exception failed (out of memory): report
        // a generic failure rather than let anything cross into Mono.
        return mono_get_exception_execution_engine("a native handler failed");
    }
}

void Raise(MonoException* error) {
    mono_raise_exception(error);
    std::abort();  // mono_raise_exception does not return
}

}  // namespace detail

void InitializeCallBindings(Domain& domain, const CallBindingTable& table) {
    Runtime::Get().InstallCallBindings(table);
    for (const CallBindingEntry& entry : table)
        domain.RegisterMethodRedirection(entry.binding->name, entry.handler);
}

}  // namespace rovane::script
