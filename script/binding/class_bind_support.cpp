/*
 * Fills and reads members of script instances through static methods of one helper class in the
 * script API, looked up once per domain. Single members cost one invocation each. SetMembers
 * handles a whole run in one call: the script first makes a plan for the instance's class and
 * member list, and later calls send that plan only the texts that changed. Plans, arrays and the
 * key buffer are reused between calls and changed by const methods; the mutex in Of covers only
 * the table of supports, so SetMembers needs its callers on one thread.
 */
#include "script/binding/class_bind_support.h"

#include <mono/metadata/class.h>
#include <mono/metadata/reflection.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <variant>

#include "script/runtime/detail/gc_handle.h"
#include "script/runtime/detail/mono_support.h"

namespace rovane::script {

namespace {

constexpr const char* SUPPORT_TYPE = "Rovane.Engine.Internal.ClassBindSupport";

// Matches by name and parameter count, so the counts in the constructor must agree with the script
// side. A missing method throws there, and no partly resolved support comes into being.
script::ScriptMethod Require(script::Domain& domain, const char* name, int parameters) {
    auto type = domain.ApiAssembly().FindType(SUPPORT_TYPE);
    if (!type) throw std::runtime_error(std::string("the script API lacks ") + SUPPORT_TYPE);
    auto method = script::ScriptMethod::Find(*type, name, parameters);
    if (!method) throw std::runtime_error(std::string("the script API lacks ") + SUPPORT_TYPE + "." + name);
    return *method;
}

}  // namespace

ClassBindSupport::ClassBindSupport(script::Domain& domain)
    : _domain(domain),
      _parseNumber(Require(domain, "ParseNumber", 2)),
      _memberType(Require(domain, "MemberType", 2)),
      _setField(Require(domain, "SetField", 3)),
      _setProperty(Require(domain, "SetProperty", 3)),
      _fieldText(Require(domain, "FieldText", 2)),
      _planMembers(Require(domain, "PlanMembers", 3)),
      _applyPlan(Require(domain, "ApplyPlan", 6)) {}

ClassBindSupport::~ClassBindSupport() = default;

// Supports are held by pointer and not removed, so a returned reference stays valid when the table
// grows. If construction throws, the entry stays null and the next call tries again.
const ClassBindSupport& ClassBindSupport::Of(script::Domain& domain) {
    static std::mutex mutex;
    static std::unordered_map<const script::Domain*, std::unique_ptr<ClassBindSupport>> supports;
    std::lock_guard lock(mutex);
    auto& support = supports[&domain];
    if (!support) support = std::make_unique<ClassBindSupport>(domain);
    return *support;
}

// The kind crosses as its integer value, so the numbering of FieldType is part of the contract
// with the script.
script::ScriptObject ClassBindSupport::ParseNumber(FieldType kind, const std::string& text) const {
    return _parseNumber.InvokeForObject({}, {static_cast<int32_t>(kind), text});
}

std::optional<script::ScriptType> ClassBindSupport::MemberType(const script::ScriptObject& instance,
                                                               const std::string& name) const {
    script::ScriptObject type = _memberType.InvokeForObject({}, {instance, name});
    if (!type) return std::nullopt;
    // The script returns a System.Type object; its native type is unwrapped here and then turned
    // into the class.
    MonoType* native = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(type.Get()));
    return script::ScriptType(mono_class_from_mono_type(native), _domain.Native());
}

// The script answers with an integer, where zero means that nothing was assigned; BindField then
// tries SetProperty.
bool ClassBindSupport::SetField(const script::ScriptObject& instance, const std::string& name,
                                const script::Value& value) const {
    return std::get<int32_t>(_setField.Invoke({}, {instance, name, value})) != 0;
}

bool ClassBindSupport::SetProperty(const script::ScriptObject& instance, const std::string& name,
                                   const script::Value& value) const {
    return std::get<int32_t>(_setProperty.Invoke({}, {instance, name, value})) != 0;
}

// A result that is not a string gives an empty text instead of an error.
std::string ClassBindSupport::FieldText(const script::ScriptObject& instance, const std::string& name) const {
    script::Value text = _fieldText.Invoke({}, {instance, name});
    if (auto* plain = std::get_if<std::string>(&text)) return *plain;
    return "";
}

// A plan of the script and what it was last sent: a text is sent only when
// it differs from the member's last one. A plan in use (a setter's script
// binding the same class again) is not shared by the inner call.
struct ClassBindSupport::Plan {
    std::unique_ptr<script::detail::GcHandle> handle;  // pinned: `plan` stays valid
    MonoObject* plan = nullptr;
    // One entry per member, in plan order. An entry without a value means that the script is not
    // known to hold a text, so the next one must be sent.
    std::vector<std::optional<std::string>> lastTexts;
    bool busy = false;
};

// Pinned arrays for the call (texts, outcomes, failures), reused while free.
struct ClassBindSupport::Arrays {
    // Length of each of the three arrays; it may exceed the number of members in a call.
    size_t capacity = 0;
    bool busy = false;
    std::unique_ptr<script::detail::GcHandle> textsPin, outcomesPin, failuresPin;
    MonoArray* texts = nullptr;
    MonoArray* outcomes = nullptr;
    MonoArray* failures = nullptr;

    void Make(MonoDomain* domain, size_t length);
};

namespace {

// The pinned handle keeps the array alive and at one address, which lets Arrays cache raw pointers
// to it.
std::unique_ptr<script::detail::GcHandle> PinnedArray(MonoDomain* domain, MonoClass* element, size_t length) {
    return std::make_unique<script::detail::GcHandle>(
        reinterpret_cast<MonoObject*>(mono_array_new(domain, element, static_cast<uintptr_t>(length))), true);
}

MonoArray* ArrayOf(const std::unique_ptr<script::detail::GcHandle>& handle) {
    return reinterpret_cast<MonoArray*>(handle->Target());
}

// Clears an entry of a reference array: a null needs no write barrier.
void ClearEntry(MonoArray* array, size_t index) {
    *mono_array_addr(array, MonoObject*, index) = nullptr;
}

// Marks that a call holds `busy`, for the call's length.
class Holding {
  public:
    explicit Holding(bool& busy) : _busy(busy) { _busy = true; }
    ~Holding() { _busy = false; }
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;

  private:
    bool& _busy;
};

}  // namespace

// Finds or makes the plan for this class and exactly these members in this order; the same members
// in another order get another plan.
ClassBindSupport::Plan& ClassBindSupport::PlanFor(const script::ScriptObject& instance,
                                                  const std::vector<MemberText>& members) const {
    MonoClass* klass = mono_object_get_class(instance.Get());
    _key.assign(reinterpret_cast<const char*>(&klass), sizeof klass);
    for (const MemberText& member : members) {
        _key.push_back(static_cast<char>(member.kind));
        _key.append(*member.name);
        // The terminator keeps name boundaries distinct: a member "ab" cannot give the same key as
        // "a" followed by another member.
        _key.push_back('\0');
    }
    auto& plan = _plans[_key];
    // A null entry is either new or left by a PlanMembers call that threw; both are built below.
    if (plan) return *plan;
    MonoDomain* domain = _domain.Native();
    MonoArray* kinds = mono_array_new(domain, mono_get_int32_class(), members.size());
    // Pinned because the allocations that follow may start a collection while only raw pointers
    // refer to the array.
    script::detail::GcHandle kindsPin(reinterpret_cast<MonoObject*>(kinds), true);
    MonoArray* names = mono_array_new(domain, mono_get_string_class(), members.size());
    script::detail::GcHandle namesPin(reinterpret_cast<MonoObject*>(names), true);
    for (size_t i = 0; i < members.size(); ++i) {
        mono_array_set(kinds, int32_t, i, static_cast<int32_t>(members[i].kind));
        // Storing a reference needs Mono's write barrier, unlike the plain integer above.
        mono_array_setref(names, i, script::detail::NewString(domain, *members[i].name));
    }
    void* arguments[] = {instance.Get(), kinds, names};
    // Mono stores a managed exception here instead of unwinding through native frames;
    // ThrowIfManaged then raises it as a C++ one.
    MonoObject* failure = nullptr;
    MonoObject* made = mono_runtime_invoke(_planMembers.Native(), nullptr, arguments, &failure);
    script::detail::ThrowIfManaged(failure);
    auto entry = std::make_unique<Plan>();
    entry->handle = std::make_unique<script::detail::GcHandle>(made, true);
    entry->plan = entry->handle->Target();
    entry->lastTexts.resize(members.size());
    plan = std::move(entry);
    return *plan;
}

// Grows at least twofold: with capacity 4, a count of 5 makes 8 and a count of 20 makes 20.
// Growing replaces the pinned arrays, so SetMembers comes here only when no call holds them.
ClassBindSupport::Arrays& ClassBindSupport::ArraysFor(size_t count) const {
    if (!_arrays) _arrays = std::make_unique<Arrays>();
    if (_arrays->capacity < count) _arrays->Make(_domain.Native(), std::max(count, 2 * _arrays->capacity));
    return *_arrays;
}

void ClassBindSupport::Arrays::Make(MonoDomain* domain, size_t length) {
    textsPin = PinnedArray(domain, mono_get_string_class(), length);
    outcomesPin = PinnedArray(domain, mono_get_int32_class(), length);
    failuresPin = PinnedArray(domain, mono_get_exception_class(), length);
    texts = ArrayOf(textsPin);
    outcomes = ArrayOf(outcomesPin);
    failures = ArrayOf(failuresPin);
    capacity = length;
}

// Result i belongs to member i. There are as many results as ApplyPlan reports, so callers walk
// the results rather than the members.
std::vector<ClassBindSupport::MemberResult> ClassBindSupport::SetMembers(
    const script::ScriptObject& instance, const std::vector<MemberText>& members) const {
    std::vector<MemberResult> results;
    if (members.empty()) return results;
    MonoDomain* domain = _domain.Native();
    script::detail::DomainScope scope(domain);
    Plan& plan = PlanFor(instance, members);
    // Read before Holding sets the flag; afterwards it would always be false.
    const bool reuse = !plan.busy;
    Holding planHeld(plan.busy);
    // A nested call (from a setter's script) has arrays of its own.
    std::unique_ptr<Arrays> own;
    Arrays* arrays = nullptr;
    if (_arrays && _arrays->busy) {
        own = std::make_unique<Arrays>();
        own->Make(domain, members.size());
        arrays = own.get();
    } else {
        arrays = &ArraysFor(members.size());
    }
    Holding arraysHeld(arrays->busy);
    MonoArray* texts = arrays->texts;
    MonoArray* outcomes = arrays->outcomes;
    MonoArray* failures = arrays->failures;
    for (size_t i = 0; i < members.size(); ++i) {
        const std::string& text = *members[i].text;
        // A null text stands for "unchanged". After a call with "1" and "2", a call with "1" and
        // "3" sends null and "3". Without reuse, every text is sent.
        if (reuse && plan.lastTexts[i] && *plan.lastTexts[i] == text) {
            ClearEntry(texts, i);
        } else {
            mono_array_setref(texts, i, script::detail::NewString(domain, text));
        }
    }
    int32_t filled = 0;
    try {
        // The script is told `reuse` too, so both sides agree on whether texts may be left out and
        // kept.
        filled = _applyPlan(plan.plan, instance.Get(), reinterpret_cast<MonoObject*>(texts), reuse,
                            reinterpret_cast<MonoObject*>(outcomes), reinterpret_cast<MonoObject*>(failures));
    } catch (...) {
        // What the script kept is unknown now: every text goes again.
        for (auto& last : plan.lastTexts) last.reset();
        throw;
    }
    results.resize(static_cast<size_t>(filled));
    for (int32_t i = 0; i < filled; ++i) {
        // The script keeps what this text came to only for a plan it may reuse.
        if (reuse) plan.lastTexts[i] = *members[i].text;
        results[i].outcome = static_cast<Outcome>(mono_array_get(outcomes, int32_t, i));
        if (MonoObject* thrown = mono_array_get(failures, MonoObject*, i)) {
            results[i].failure =
                std::make_unique<script::ScriptException>(script::ScriptException::FromManaged(thrown));
            // The arrays outlive the call, so a failure left here would stay alive and could be
            // read as one of a later call.
            ClearEntry(failures, i);
        }
    }
    return results;
}

}  // namespace rovane::script
