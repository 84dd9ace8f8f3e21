// A script domain: one Mono application domain with the script API and the
// assemblies loaded into it, and the registrations that configure it (delegate
// signatures and convertors, method redirections, value-type binders,
// cross-binding adaptors). Every load of the game makes a new domain; the
// runtime keeps every domain until it shuts down, so an older one keeps
// working (its redirections, delegates and queued work) after a newer load;
// adaptors hold the domain of their instance (shared_from_this).
// Created and configured on the main thread, which then stays in the game's
// domain (MakeCurrent); script calls into it from any attached thread
// (ThreadAttachment), each call switching to this domain only when another
// one is current, and back after it.
#pragma once

#include <mono/metadata/appdomain.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/api/value_type_binder.h"
#include "script/runtime/cross_binding_adaptor.h"
#include "script/runtime/debug_service.h"
#include "script/runtime/delegate_manager.h"
#include "script/runtime/redirection_handler.h"
#include "script/runtime/script_assembly.h"
#include "script/runtime/script_object.h"
#include "script/runtime/script_type.h"

namespace rovane::script {

struct CallBinding;

class Domain : public std::enable_shared_from_this<Domain> {
  public:
    // A new, empty domain with the script API loaded; starts the runtime on
    // first use. std::runtime_error when the API assembly cannot be loaded.
    static std::shared_ptr<Domain> Create(std::string_view name = "HotFix");
    // The script domain current on the calling thread, or null.
    static Domain* Current();
    // Makes this domain the calling thread's current one from now on (no
    // switch back): calls into it then switch nothing.
    void MakeCurrent() const;
    ~Domain() = default;
    Domain(const Domain&) = delete;
    Domain& operator=(const Domain&) = delete;

    MonoDomain* Native() const { return _native; }
    const std::string& Name() const { return _name; }

    // Loads an assembly image from memory (the bytes are copied), with its
    // symbol file when given. ScriptException (System.BadImageFormatException)
    // when the image is not an assembly or the symbols are not a symbol file
    // of this assembly; nothing is loaded then.
    ScriptAssembly LoadAssembly(std::string_view image,
                                std::optional<std::string_view> symbols = std::nullopt);
    // The same without copying the image: `image` lies in memory that `owner`
    // keeps, and the domain keeps `owner` once the assembly is loaded (the
    // runtime reads the image for as long as the domain lives). Symbols are
    // copied.
    ScriptAssembly LoadAssembly(std::shared_ptr<const void> owner, std::string_view image,
                                std::optional<std::string_view> symbols = std::nullopt);
    std::vector<ScriptAssembly> Assemblies() const;  // loaded by LoadAssembly, in order
    ScriptAssembly ApiAssembly() const;

    // A type by full name in the loaded assemblies (latest first), then the API.
    std::optional<ScriptType> FindType(std::string_view fullName) const;
    // True for types of the assemblies loaded by LoadAssembly (not the API's).
    bool IsScriptType(const ScriptType& type) const;
    // Runs the static parameterless method `method` of `type`. Returns false
    // and does nothing when there is no such type or method; ScriptException
    // when the method throws.
    bool Invoke(std::string_view type, std::string_view method);
    // A new instance of `type`, its parameterless constructor run or not
    // (fields then hold their zero values). None when there is no such type;
    // std::invalid_argument for an abstract type or a missing constructor;
    // ScriptException when the constructor throws.
    std::optional<ScriptObject> Instantiate(std::string_view type, bool runConstructor = true);
    // The same for a type itself, such as an instantiation of a generic class
    // with its type arguments (a name alone does not carry them).
    ScriptObject Instantiate(const ScriptType& type, bool runConstructor = true);

    DelegateManager& Delegates() { return _delegates; }
    const DebugService& Debugger() const { return _debugger; }

    // Redirects the script API's internal call `method` ("Rovane.Core.Log::Print")
    // to `handler`. The first registration for a method wins: later ones are
    // ignored (false). std::invalid_argument when the API has no such call or
    // the handler's signature differs from the call's.
    bool RegisterMethodRedirection(std::string_view method, RedirectionHandler handler);
    const RedirectionHandler* FindRedirection(const CallBinding& binding) const;
    const RedirectionHandler* FindRedirection(std::string_view method) const;

    // One binder per type: a later one for a type that has one is ignored
    // (false). An accepted binder registers its redirections at once.
    bool RegisterValueTypeBinder(std::string_view type, std::unique_ptr<ValueTypeBinder> binder);
    ValueTypeBinder* FindValueTypeBinder(std::string_view type) const;

    // One adaptor per adapted type: the adaptor is kept for its single type,
    // or for each of its interfaces that has none yet; false when it got none.
    // std::invalid_argument for an adaptor that names no type.
    bool RegisterCrossBindingAdaptor(std::shared_ptr<CrossBindingAdaptor> adaptor);
    std::shared_ptr<CrossBindingAdaptor> FindCrossBindingAdaptor(std::string_view baseType) const;
    // The registered adaptors in registration order (each once).
    std::vector<std::shared_ptr<CrossBindingAdaptor>> CrossBindingAdaptors() const;

  private:
    Domain(MonoDomain* native, std::string name);
    MonoAssembly* Load(std::string_view image, bool copy, std::optional<std::string_view> symbols);
    MonoDomain* _native;
    std::string _name;
    MonoAssembly* _api = nullptr;
    std::vector<MonoAssembly*> _assemblies;
    // FindType's answers since the last load (binders ask for the same few
    // types once per object).
    mutable std::mutex _typesMutex;
    mutable std::map<std::string, std::optional<ScriptType>, std::less<>> _types;
    // Classes Instantiate may make, with their parameterless constructors (null for none).
    std::unordered_map<MonoClass*, MonoMethod*> _instantiable;
    std::vector<std::shared_ptr<const void>> _images;  // images loaded without a copy
    DelegateManager _delegates;
    DebugService _debugger;
    mutable std::shared_mutex _redirectionMutex;
    std::vector<std::optional<RedirectionHandler>> _redirections;  // by call binding id
    std::map<std::string, std::unique_ptr<ValueTypeBinder>, std::less<>> _binders;
    std::map<std::string, std::shared_ptr<CrossBindingAdaptor>, std::less<>> _adaptors;
    std::vector<std::shared_ptr<CrossBindingAdaptor>> _adaptorOrder;
};

}  // namespace rovane::script
