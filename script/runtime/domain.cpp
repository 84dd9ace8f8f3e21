/*
 * Builds and looks up script domains, loads assemblies into them and makes objects there. Create
 * makes the Mono domain, opens the API assembly in it and then registers the result with the
 * runtime, which is where Current later finds it. Both LoadAssembly overloads go through Load,
 * which extends the assembly list that FindType, IsScriptType and Assemblies read. Type lookups
 * and constructor checks are remembered under one mutex, redirections sit under a shared mutex of
 * their own, and the binder and adaptor maps have no lock, so they belong to the configuration
 * phase.
 */
#include "script/runtime/domain.h"

#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-debug.h>

#include <atomic>
#include <stdexcept>

#include "base/format.h"
#include "script/api/call_binding_table.h"
#include "script/runtime/detail/api_classes.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/recursive_methods.h"
#include "script/runtime/runtime.h"
#include "script/runtime/script_exception.h"
#include "script/runtime/script_method.h"
#include "script/runtime/stack_overflow_report.h"
#include "script/runtime/symbol_file.h"

namespace rovane::script {
namespace {

// Shared by the domains of the process and incremented before use, so the first load into a domain
// named HotFix is called HotFix-1.dll and the next load anywhere gets 2.
std::atomic<int> loadCounter{0};

[[noreturn]] void BadImage(const std::string& message) {
    throw ScriptException("System.BadImageFormatException", message,
                          "System.BadImageFormatException: " + message);
}

}  // namespace

// The runtime learns of the domain last, after the API assembly has opened, so a lookup through
// the runtime does not meet a domain whose _api is still null.
std::shared_ptr<Domain> Domain::Create(std::string_view name) {
    Runtime& runtime = Runtime::Get();
    std::string friendly(name);
    MonoDomain* native = nullptr;
    {
        // Domains are made from the root domain, whichever game domain is current.
        detail::DomainScope root(runtime.RootDomain());
        // Mono takes a non-const char pointer here, hence the own string and data() instead of the
        // string_view, which need not be null-terminated either.
        native = mono_domain_create_appdomain(friendly.data(), nullptr);
    }
    if (native == nullptr) throw std::runtime_error("the script runtime could not create a domain");
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<Domain> domain(new Domain(native, friendly));
    std::string api = runtime.ApiAssemblyPath();
    {
        // The scope ends before the registration below, so the caller's thread is back in its
        // earlier domain when Create returns; entering the new one for good is left to
        // MakeCurrent.
        detail::DomainScope scope(native);
        domain->_api = mono_domain_assembly_open(native, api.c_str());
    }
    if (domain->_api == nullptr)
        throw std::runtime_error(base::Format("the script API {0} could not be loaded", api));
    detail::SetApiImage(mono_assembly_get_image(domain->_api));
    runtime.AddDomain(native, domain);
    return domain;
}

Domain* Domain::Current() {
    if (!Runtime::IsStarted()) return nullptr;
    // Every internal call asks: the last answer is kept per thread. Domains
    // are never dropped while the runtime runs, so a kept answer stays true.
    thread_local MonoDomain* lastNative = nullptr;
    thread_local Domain* lastDomain = nullptr;
    MonoDomain* native = mono_domain_get();
    // The null test covers a thread's first call, when both cached pointers are null and a null
    // native domain would otherwise look like a match.
    if (native != lastNative || lastDomain == nullptr) {
        Domain* found = Runtime::Get().FindDomain(native);
        // A miss leaves the cache alone. A thread that visits the root domain and returns to its
        // script domain still hits the cached pair, while calls made in the root domain search
        // each time.
        if (found == nullptr) return nullptr;
        lastNative = native;
        lastDomain = found;
    }
    return lastDomain;
}

// Asking first spares the switch when the domain is already current. The 0 means not forced: Mono
// then refuses a domain that is being unloaded.
void Domain::MakeCurrent() const {
    if (mono_domain_get() != _native) mono_domain_set(_native, 0);
}

Domain::Domain(MonoDomain* native, std::string name)
    : _native(native), _name(std::move(name)), _delegates(Runtime::Get().NativeTypes()), _debugger(native) {}

ScriptAssembly Domain::LoadAssembly(std::string_view image, std::optional<std::string_view> symbols) {
    return ScriptAssembly(Load(image, true, symbols), _native);
}

ScriptAssembly Domain::LoadAssembly(std::shared_ptr<const void> owner, std::string_view image,
                                    std::optional<std::string_view> symbols) {
    // Checked before Load, so a missing owner leaves the domain unchanged.
    if (!owner) throw std::invalid_argument("the image's owner is needed");
    MonoAssembly* assembly = Load(image, false, symbols);
    // Kept once Load has succeeded; when Load throws, the owner goes away with the parameter. It
    // is kept even if Load switched to a marked copy of the image.
    _images.push_back(std::move(owner));
    return ScriptAssembly(assembly, _native);
}

// Opens the image, checks the symbols against it, and makes the assembly from it. The domain's own
// lists change after the last step that reports a bad image, so a rejected image adds nothing to
// _assemblies. The scope matters because Mono loads the assembly into the current domain.
MonoAssembly* Domain::Load(std::string_view image, bool copy, std::optional<std::string_view> symbols) {
    detail::DomainScope scope(_native);
    // The interpreter would inline a call cycle into itself while it prepares
    // a caller (recursive_methods.h): such methods are marked first, in a copy.
    std::string marked;
    std::vector<uint32_t> cycles;
    if (Runtime::Get().Mode() == ExecutionMode::Interpreter) {
        marked.assign(image);
        cycles = RecursiveMethods::MarkNotInlined(marked);
        if (!cycles.empty()) {
            // The view now points into a local string that dies on return, so Mono has to copy the
            // bytes even when the caller asked for no copy. Without cycles the caller's bytes and
            // choice stand.
            image = marked;
            copy = true;
        }
    }
    // Images are cached by name process-wide: every load gets its own name.
    std::string name = base::Format("{0}-{1}.dll", _name, ++loadCounter);
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoImage* opened = mono_image_open_from_data_with_name(const_cast<char*>(image.data()),
                                                            static_cast<uint32_t>(image.size()), copy ? 1 : 0,
                                                            &status, 0, name.c_str());
    if (opened == nullptr || status != MONO_IMAGE_OK) {
        // Mono can hand back an image together with an error status, and that reference has to be
        // released too.
        if (opened != nullptr) mono_image_close(opened);
        BadImage(base::Format("The assembly image is not valid ({0})", mono_image_strerror(status)));
    }
    if (symbols) {
        try {
            // Validation runs whenever symbols are given, even with debugSymbols off, so a
            // mismatched symbol file fails the load under either setting.
            SymbolFile::Validate(*symbols, mono_image_get_guid(opened));
        } catch (...) {
            // No assembly holds the image yet, so this is the last point at which its reference
            // can be given up before the error travels on.
            mono_image_close(opened);
            throw;
        }
        if (Runtime::Get().Settings().debugSymbols) {
            mono_debug_open_image_from_memory(opened, reinterpret_cast<const mono_byte*>(symbols->data()),
                                              static_cast<int>(symbols->size()));
        }
    }
    MonoAssembly* assembly = mono_assembly_load_from_full(opened, name.c_str(), &status, 0);
    // A loaded assembly holds its own reference to the image; ours goes, so a
    // failed load leaves nothing behind.
    mono_image_close(opened);
    if (assembly == nullptr || status != MONO_IMAGE_OK) {
        BadImage(base::Format("The assembly could not be loaded ({0})", mono_image_strerror(status)));
    }
    _assemblies.push_back(assembly);
    {
        std::lock_guard lock(_typesMutex);
        // Remembered answers may be outdated in two ways: a name that was not found may exist now,
        // and a name found in an older assembly may have a newer class. _instantiable stays, since
        // it is keyed by the class itself and not by name.
        _types.clear();
    }
    if (!cycles.empty()) {
        MonoImage* loaded = mono_assembly_get_image(assembly);
        std::vector<std::string> names;
        for (uint32_t token : cycles) {
            // The marking step gives method tokens, which mean something only together with their
            // image, so they are resolved against the loaded one. Tokens that resolve to no method
            // are left out; the rest become names such as Game.Main.Update.
            if (MonoMethod* method = mono_get_method(loaded, token, nullptr)) {
                names.push_back(detail::ClassFullName(mono_method_get_class(method)) + "." +
                                mono_method_get_name(method));
            }
        }
        StackOverflowReport::SetCycleMethods(names);
    }
    return assembly;
}

std::vector<ScriptAssembly> Domain::Assemblies() const {
    std::vector<ScriptAssembly> assemblies;
    for (MonoAssembly* assembly : _assemblies) assemblies.emplace_back(assembly, _native);
    return assemblies;
}

ScriptAssembly Domain::ApiAssembly() const {
    return ScriptAssembly(_api, _native);
}

// Answers from the cache, or searches without holding the lock and stores the outcome. Two threads
// may thus search for the same name at once; emplace keeps the entry that arrives first.
std::optional<ScriptType> Domain::FindType(std::string_view fullName) const {
    {
        std::lock_guard lock(_typesMutex);
        if (auto known = _types.find(fullName); known != _types.end()) return known->second;
    }
    std::optional<ScriptType> found;
    // Going backwards lets a later load replace an earlier one: with assemblies A and B loaded in
    // that order and Game.Main in both, B's class is returned.
    for (auto it = _assemblies.rbegin(); it != _assemblies.rend() && !found; ++it) {
        found = ScriptAssembly(*it, _native).FindType(fullName);
    }
    if (!found) found = ApiAssembly().FindType(fullName);
    std::lock_guard lock(_typesMutex);
    // A miss is stored as well, as an empty optional, so repeated questions about an unknown name
    // cost one map lookup until the next load clears the map.
    _types.emplace(std::string(fullName), found);
    return found;
}

// Decides by the image that defines the class, so two classes of the same name from different
// loads are told apart.
bool Domain::IsScriptType(const ScriptType& type) const {
    MonoImage* image = mono_class_get_image(type.Native());
    for (MonoAssembly* assembly : _assemblies) {
        if (mono_assembly_get_image(assembly) == image) return true;
    }
    return false;
}

bool Domain::Invoke(std::string_view type, std::string_view method) {
    auto found = FindType(type);
    if (!found) return false;
    auto target = ScriptMethod::Find(*found, method, 0);
    // An instance method counts as not found, because there is no object to run it on; the empty
    // ScriptObject below stands for that absence.
    if (!target || !target->IsStatic()) return false;
    target->Invoke(ScriptObject());
    return true;
}

std::optional<ScriptObject> Domain::Instantiate(std::string_view type, bool runConstructor) {
    auto found = FindType(type);
    if (!found) return std::nullopt;
    return Instantiate(*found, runConstructor);
}

// Checks the class on its first use, then allocates the object and runs the constructor if asked.
// The class must belong to this domain, since the object is allocated here.
ScriptObject Domain::Instantiate(const ScriptType& type, bool runConstructor) {
    MonoClass* klass = type.Native();
    // A class that passed the checks once passes them again (classes never change).
    std::optional<MonoMethod*> known;
    {
        std::lock_guard lock(_typesMutex);
        // The optional separates a class not checked yet (empty) from a checked one whose recorded
        // constructor is null, as it is for value types.
        if (auto found = _instantiable.find(klass); found != _instantiable.end()) known = found->second;
    }
    if (!known) {
        // Interfaces carry the abstract flag in their metadata too, so they are refused here as
        // well.
        if ((mono_class_get_flags(klass) & 0x80 /* abstract */) != 0) {
            throw std::invalid_argument(base::Format("{0} is abstract", type.FullName()));
        }
        // A generic class (or a class nested in one) without type arguments:
        // its name has arity marks, and its type is no instantiation.
        if (type.FullName().find('`') != std::string::npos &&
            mono_type_get_type(mono_class_get_type(klass)) != MONO_TYPE_GENERICINST) {
            // For example, Pool`1 by name alone has the mark but is no instantiation and ends
            // here, while Pool`1 closed over int is one and passes.
            throw std::invalid_argument(
                base::Format("{0} is a generic class without its type arguments", type.FullName()));
        }
        known = type.IsValueType() ? nullptr : mono_class_get_method_from_name(klass, ".ctor", 0);
        std::lock_guard lock(_typesMutex);
        // Reached after the checks have passed, so a refused class is not remembered and is
        // refused again with the same message.
        _instantiable.emplace(klass, *known);
    }
    detail::DomainScope scope(_native);
    MonoObject* object = mono_object_new(_native, klass);
    ScriptObject result = ScriptObject::Wrap(object);
    if (runConstructor && !type.IsValueType()) {
        MonoMethod* constructor = *known;
        if (constructor == nullptr) {
            throw std::invalid_argument(
                base::Format("{0} has no parameterless constructor", type.FullName()));
        }
        MonoObject* failure = nullptr;
        // With the last argument given, Mono hands a managed exception back through it; the next
        // line turns it into a C++ one.
        mono_runtime_invoke(constructor, object, nullptr, &failure);
        detail::ThrowIfManaged(failure);
    }
    return result;
}

// An unknown call or a differing signature throws, whereas a second handler for the same call is
// an ordinary outcome and returns false.
bool Domain::RegisterMethodRedirection(std::string_view method, RedirectionHandler handler) {
    const CallBindingEntry* entry = Runtime::Get().FindCallBinding(method);
    if (entry == nullptr)
        throw std::invalid_argument(base::Format("the script API has no internal call {0}", method));
    if (entry->binding->signature != handler.Signature()) {
        throw std::invalid_argument(base::Format("the handler for {0} has another signature", method));
    }
    std::unique_lock lock(_redirectionMutex);
    auto id = static_cast<size_t>(entry->binding->id);
    // The table is indexed by binding id and grows on demand: a first registration for id 7 makes
    // eight slots, of which 0 to 6 stay empty.
    if (_redirections.size() <= id) _redirections.resize(id + 1);
    if (_redirections[id]) return false;
    _redirections[id] = handler;
    return true;
}

const RedirectionHandler* Domain::FindRedirection(const CallBinding& binding) const {
    std::shared_lock lock(_redirectionMutex);
    auto id = static_cast<size_t>(binding.id);
    // A negative id turns into a huge index in the cast above, so the sign is tested on the
    // original value.
    if (binding.id < 0 || id >= _redirections.size() || !_redirections[id]) return nullptr;
    return &*_redirections[id];
}

// An unknown name gives null here, unlike registration, which throws for it.
const RedirectionHandler* Domain::FindRedirection(std::string_view method) const {
    const CallBindingEntry* entry = Runtime::Get().FindCallBinding(method);
    return entry ? FindRedirection(*entry->binding) : nullptr;
}

bool Domain::RegisterValueTypeBinder(std::string_view type, std::unique_ptr<ValueTypeBinder> binder) {
    if (!binder) throw std::invalid_argument("a value-type binder is needed");
    if (_binders.find(type) != _binders.end()) return false;
    // The binder is in the map before it registers its redirections, so a lookup of its type from
    // within that call already finds it. The reference is to the binder itself and is unaffected
    // by further insertions.
    ValueTypeBinder& registered = *_binders.emplace(std::string(type), std::move(binder)).first->second;
    registered.RegisterRedirections(*this);
    return true;
}

ValueTypeBinder* Domain::FindValueTypeBinder(std::string_view type) const {
    auto found = _binders.find(type);
    return found == _binders.end() ? nullptr : found->second.get();
}

bool Domain::RegisterCrossBindingAdaptor(std::shared_ptr<CrossBindingAdaptor> adaptor) {
    if (!adaptor) throw std::invalid_argument("a cross-binding adaptor is needed");
    std::vector<std::string> types;
    // The single type has precedence; the list is asked for when that name is empty.
    if (std::string single = adaptor->BaseCLRType(); !single.empty()) {
        types.push_back(std::move(single));
    } else {
        types = adaptor->BaseCLRTypes();
    }
    if (types.empty())
        throw std::invalid_argument(base::Format("the adaptor {0} adapts no type", adaptor->AdaptorType()));
    bool kept = false;
    // The emplace stands left of the || so that it runs for each type; the other way round, the
    // first success would skip the rest. An adaptor for IA and IB, with IA already taken, is kept
    // for IB and the result is true.
    for (std::string& type : types) kept = _adaptors.emplace(std::move(type), adaptor).second || kept;
    if (kept) _adaptorOrder.push_back(std::move(adaptor));
    return kept;
}

std::vector<std::shared_ptr<CrossBindingAdaptor>> Domain::CrossBindingAdaptors() const {
    return _adaptorOrder;
}

std::shared_ptr<CrossBindingAdaptor> Domain::FindCrossBindingAdaptor(std::string_view baseType) const {
    auto found = _adaptors.find(baseType);
    return found == _adaptors.end() ? nullptr : found->second;
}

}  // namespace rovane::script
