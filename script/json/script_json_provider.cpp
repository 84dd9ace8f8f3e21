/*
 * Maps script objects to JSON and back by walking Mono classes at run time. A class is described
 * once and cached in Impl, by class and by text key per domain, and the cached shape decides how a
 * JsonWalker treats a value. The walker lives for one mapping call: it recurses through elements
 * and members, asks the mapper where a registration exists for a type, and otherwise handles the
 * value itself. Export and Import are where the mapper comes back in by key, so a key must be
 * remembered for a domain before the mapper can be asked to import it.
 */
#include "script/json/script_json_provider.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/metadata.h>

#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/format.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/domain.h"

namespace rovane::script {
namespace {

// Chosen once by Describe and then switched on by the walker. Primitive, String, Char, Decimal and
// Enum are handled as single values; Array, List, Dictionary and Record recurse. Object is the
// exact class System.Object: it writes as an empty object and reads as whatever the JSON holds.
enum class Shape { Primitive, String, Char, Decimal, Enum, Object, Array, List, Dictionary, Record };

// One field or property of a record. A field has `field` set and no accessors; a property has a
// null `field` and at least one accessor. For a property, code, offset, valueType and text keep
// their defaults, so code must test `field` before it relies on them.
struct Member {
    std::string name;
    MonoClassField* field = nullptr;
    MonoMethod* getter = nullptr;
    MonoMethod* setter = nullptr;
    MonoClass* type = nullptr;
    // A field of a primitive or enumeration type: the primitive's type code
    // (its value is read and written in place, without a box); else 0.
    int code = 0;
    // A field's place in its object (read there, as the runtime's getter
    // reads it), whether its type is a value type, and whether it is a text
    // (a sealed class: the value's own class need not be asked).
    uint32_t offset = 0;
    bool valueType = false;
    bool text = false;
    bool writable = false;    // read back from JSON (read-only fields and getter-only properties are not)
    // Used for error messages alone; built ahead of time because the owner class is no longer at
    // hand when a value fails to read.
    std::string description;  // "HotUpdateScripts.Enemy.hp (System.Int32)"
};

// The description of one class. Which members below are filled depends on `shape`; the rest stay
// null or zero. Walkers hold plain pointers to it without a lock, so it must not change once it is
// in the cache.
struct ClassInfo {
    MonoClass* klass = nullptr;
    Shape shape = Shape::Record;
    std::string key;
    int code = 0;  // the primitive's (or an enumeration's underlying) type code
    bool valueType = false;
    std::vector<Member> members;        // Record: readable members (fields, then properties)
    MonoClass* element = nullptr;       // Array, List: the elements; Dictionary: the values
    MonoMethod* add = nullptr;          // List: Add(T); Dictionary: set_Item(string, T)
    MonoMethod* count = nullptr;        // List: get_Count
    MonoMethod* item = nullptr;         // List: get_Item(int)
    MonoMethod* constructor = nullptr;  // a class's parameterless constructor
    // A List<T>: its element array and count, read and set in place.
    MonoClassField* items = nullptr;
    // Set together with `items` or not at all, so a null test on `items` answers for both.
    MonoClassField* size = nullptr;
    uint32_t itemsOffset = 0;
    uint32_t sizeOffset = 0;
};

// The bytes of a primitive of `code`.
size_t PlainSize(int code) {
    // The default covers the 8-byte integers and double, but also any code that is no primitive,
    // so callers must pass a code that PlainCode accepted.
    switch (code) {
        case MONO_TYPE_BOOLEAN:
        case MONO_TYPE_I1:
        case MONO_TYPE_U1:
            return 1;
        case MONO_TYPE_I2:
        case MONO_TYPE_U2:
            return 2;
        case MONO_TYPE_I4:
        case MONO_TYPE_U4:
        case MONO_TYPE_R4:
            return 4;
        default:
            return 8;
    }
}

std::string MonoTypeName(MonoClass* klass) {
    return detail::TypeText(klass);
}

// The key under which registrations for a primitive are looked up. Null doubles as the test for
// "not a primitive" in PlainCode and Describe. MONO_TYPE_CHAR is left out on purpose of the
// callers: it has its own shape and maps to text, not to a number.
const char* PlainKey(int code) {
    switch (code) {
        case MONO_TYPE_BOOLEAN:
            return "bool";
        case MONO_TYPE_I1:
            return "int8";
        case MONO_TYPE_U1:
            return "uint8";
        case MONO_TYPE_I2:
            return "int16";
        case MONO_TYPE_U2:
            return "uint16";
        case MONO_TYPE_I4:
            return "int32";
        case MONO_TYPE_U4:
            return "uint32";
        case MONO_TYPE_I8:
            return "int64";
        case MONO_TYPE_U8:
            return "uint64";
        case MONO_TYPE_R4:
            return "float";
        case MONO_TYPE_R8:
            return "double";
        default:
            return nullptr;
    }
}

// The mapper's value of a primitive stored at `raw`.
std::any PlainAny(int code, const void* raw) {
    // Each case returns the exact C++ type of its width, because std::any does not convert:
    // PlainRaw and importers can take the value out again as that same type and no other. Booleans
    // are turned from Mono's byte into a real bool for the same reason.
    switch (code) {
        case MONO_TYPE_BOOLEAN:
            return *static_cast<const MonoBoolean*>(raw) != 0;
        case MONO_TYPE_I1:
            return *static_cast<const int8_t*>(raw);
        case MONO_TYPE_U1:
            return *static_cast<const uint8_t*>(raw);
        case MONO_TYPE_I2:
            return *static_cast<const int16_t*>(raw);
        case MONO_TYPE_U2:
            return *static_cast<const uint16_t*>(raw);
        case MONO_TYPE_I4:
            return *static_cast<const int32_t*>(raw);
        case MONO_TYPE_U4:
            return *static_cast<const uint32_t*>(raw);
        case MONO_TYPE_I8:
            return *static_cast<const int64_t*>(raw);
        case MONO_TYPE_U8:
            return *static_cast<const uint64_t*>(raw);
        case MONO_TYPE_R4:
            return *static_cast<const float*>(raw);
        case MONO_TYPE_R8:
            return *static_cast<const double*>(raw);
        default:
            throw JsonException("not a primitive value");
    }
}

// Stores what the mapper made for a primitive of `code` at `raw` (8 bytes).
void PlainRaw(int code, const std::any& value, void* raw) {
    // Takes the value out by exact type. An any holding an int32_t for the code MONO_TYPE_I8 gives
    // a null pointer here and is refused, even though the number would fit.
    auto take = [&](auto typed) {
        using V = decltype(typed);
        const V* found = std::any_cast<V>(&value);
        if (found == nullptr) throw JsonException("the importer made a value of another type");
        // Copies just the width of the type, so `raw` may be a slot inside an array as well as an
        // 8-byte buffer; neighbouring elements stay untouched.
        std::memcpy(raw, found, sizeof(V));
    };
    switch (code) {
        // Kept apart from the numbers because the stored form is a MonoBoolean while the mapper's
        // form is bool; a plain copy would rely on the two having the same layout.
        case MONO_TYPE_BOOLEAN: {
            const bool* flag = std::any_cast<bool>(&value);
            if (flag == nullptr) throw JsonException("the importer made a value of another type");
            *static_cast<MonoBoolean*>(raw) = *flag ? 1 : 0;
            break;
        }
        case MONO_TYPE_I1:
            take(int8_t{});
            break;
        case MONO_TYPE_U1:
            take(uint8_t{});
            break;
        case MONO_TYPE_I2:
            take(int16_t{});
            break;
        case MONO_TYPE_U2:
            take(uint16_t{});
            break;
        case MONO_TYPE_I4:
            take(int32_t{});
            break;
        case MONO_TYPE_U4:
            take(uint32_t{});
            break;
        case MONO_TYPE_I8:
            take(int64_t{});
            break;
        case MONO_TYPE_U8:
            take(uint64_t{});
            break;
        case MONO_TYPE_R4:
            take(float{});
            break;
        case MONO_TYPE_R8:
            take(double{});
            break;
        default:
            throw JsonException("not a primitive value");
    }
}

// Reads a primitive of `code` from `json` into `raw`, as the mapper's built-in form does.
void ReadPlainRaw(int code, const Json& json, void* raw) {
    // Like PlainRaw, each case stores no more than the width of its type, which lets ReadElements
    // pass array slots directly. Passing a wider code than the slot holds would overwrite the next
    // element.
    switch (code) {
        case MONO_TYPE_BOOLEAN:
            *static_cast<MonoBoolean*>(raw) = detail::ReadPlain<bool>(json) ? 1 : 0;
            break;
        case MONO_TYPE_I1:
            *static_cast<int8_t*>(raw) = detail::ReadPlain<int8_t>(json);
            break;
        case MONO_TYPE_U1:
            *static_cast<uint8_t*>(raw) = detail::ReadPlain<uint8_t>(json);
            break;
        case MONO_TYPE_I2:
            *static_cast<int16_t*>(raw) = detail::ReadPlain<int16_t>(json);
            break;
        case MONO_TYPE_U2:
            *static_cast<uint16_t*>(raw) = detail::ReadPlain<uint16_t>(json);
            break;
        case MONO_TYPE_I4:
            *static_cast<int32_t*>(raw) = detail::ReadPlain<int32_t>(json);
            break;
        case MONO_TYPE_U4:
            *static_cast<uint32_t*>(raw) = detail::ReadPlain<uint32_t>(json);
            break;
        case MONO_TYPE_I8:
            *static_cast<int64_t*>(raw) = detail::ReadPlain<int64_t>(json);
            break;
        case MONO_TYPE_U8:
            *static_cast<uint64_t*>(raw) = detail::ReadPlain<uint64_t>(json);
            break;
        case MONO_TYPE_R4:
            *static_cast<float*>(raw) = detail::ReadPlain<float>(json);
            break;
        case MONO_TYPE_R8:
            *static_cast<double*>(raw) = detail::ReadPlain<double>(json);
            break;
        default:
            throw JsonException("not a primitive value");
    }
}

// Writes the primitive of `code` at `raw` in the mapper's built-in form.
void WritePlainRaw(int code, const void* raw, JsonWriter& writer) {
    // The cast picks the overload of Write. int8_t and uint8_t are distinct from char, so a byte
    // of 65 is written as the number 65 and not as the text "A". The comparison with 0 is needed
    // too: a MonoBoolean passed as it is would be written as a number.
    switch (code) {
        case MONO_TYPE_BOOLEAN:
            writer.Write(*static_cast<const MonoBoolean*>(raw) != 0);
            break;
        case MONO_TYPE_I1:
            writer.Write(*static_cast<const int8_t*>(raw));
            break;
        case MONO_TYPE_U1:
            writer.Write(*static_cast<const uint8_t*>(raw));
            break;
        case MONO_TYPE_I2:
            writer.Write(*static_cast<const int16_t*>(raw));
            break;
        case MONO_TYPE_U2:
            writer.Write(*static_cast<const uint16_t*>(raw));
            break;
        case MONO_TYPE_I4:
            writer.Write(*static_cast<const int32_t*>(raw));
            break;
        case MONO_TYPE_U4:
            writer.Write(*static_cast<const uint32_t*>(raw));
            break;
        case MONO_TYPE_I8:
            writer.Write(*static_cast<const int64_t*>(raw));
            break;
        case MONO_TYPE_U8:
            writer.Write(*static_cast<const uint64_t*>(raw));
            break;
        case MONO_TYPE_R4:
            writer.Write(*static_cast<const float*>(raw));
            break;
        case MONO_TYPE_R8:
            writer.Write(*static_cast<const double*>(raw));
            break;
        default:
            throw JsonException("not a primitive value");
    }
}

// Boxes what the mapper made for a primitive of `code` as `klass` (the
// primitive's class, or an enumeration of it).
MonoObject* BoxPlain(MonoDomain* domain, MonoClass* klass, int code, const std::any& value) {
    // Eight zeroed bytes hold the widest primitive with its alignment. mono_value_box copies as
    // many bytes from the start as the class needs, and PlainRaw stores at that same start, so the
    // byte order of the machine does not matter.
    int64_t raw = 0;
    PlainRaw(code, value, &raw);
    return mono_value_box(domain, klass, &raw);
}

// The primitive type code of a value of `type` (an enumeration's underlying
// one), or 0 when it is no primitive.
int PlainCode(MonoType* type) {
    // An enumeration has the type code MONO_TYPE_VALUETYPE, which it shares with structs, so it
    // has to be asked for separately. An enumeration declared over byte gives MONO_TYPE_U1, an int
    // field MONO_TYPE_I4, and a struct or a char gives 0.
    int code = mono_type_get_type(type);
    if (code == MONO_TYPE_VALUETYPE) {
        MonoClass* klass = mono_class_from_mono_type(type);
        if (!mono_class_is_enum(klass)) return 0;
        code = mono_type_get_type(mono_class_enum_basetype(klass));
    }
    return PlainKey(code) != nullptr ? code : 0;
}

MonoClass* CorlibClass(const char* space, const char* name) {
    return mono_class_from_name(mono_get_corlib(), space, name);
}

// Finds a core library method by its written signature, with the namespace included. The search
// goes through the image, so the callers keep the result in function statics. The result is null
// when nothing matches.
MonoMethod* CorlibMethod(const char* description) {
    MonoMethodDesc* desc = mono_method_desc_new(description, true);
    MonoMethod* method = mono_method_desc_search_in_image(desc, mono_get_corlib());
    mono_method_desc_free(desc);
    return method;
}

// Calls `method` exactly as given: mono_runtime_invoke does no virtual dispatch, so interface
// methods must first be resolved for the object's class. A value type comes back boxed and a void
// method returns null. An exception from script code is collected in `failure` and passed on as a
// native one.
MonoObject* Invoke(MonoMethod* method, MonoObject* target, void** arguments) {
    MonoObject* failure = nullptr;
    MonoObject* result =
        mono_runtime_invoke(method, detail::InvokeTarget(method, target), arguments, &failure);
    detail::ThrowIfManaged(failure);
    return result;
}

// Keeps decimal text independent of the culture the game runs under, for writing and for reading.
MonoObject* InvariantCulture() {
    static MonoMethod* const GET = CorlibMethod("System.Globalization.CultureInfo:get_InvariantCulture()");
    return Invoke(GET, nullptr, nullptr);
}

// `boxed` must be a boxed System.Decimal. Under a culture with a decimal comma, 1.5 would come out
// as "1,5", which is not a JSON number; the invariant culture gives "1.5".
std::string DecimalText(MonoObject* boxed) {
    static MonoMethod* const TO_STRING = CorlibMethod("System.Decimal:ToString(System.IFormatProvider)");
    void* arguments[] = {InvariantCulture()};
    return detail::ToUtf8(reinterpret_cast<MonoString*>(Invoke(TO_STRING, boxed, arguments)));
}

MonoObject* ParseDecimal(MonoDomain* domain, const std::string& text) {
    static MonoMethod* const PARSE =
        CorlibMethod("System.Decimal:Parse(string,System.Globalization.NumberStyles,System.IFormatProvider)");
    int32_t styles = 0xA7;  // NumberStyles.Float: blanks, a sign, a point, an exponent
    // Mono's calling form mixes two kinds of argument: references are passed as the object itself,
    // value types as a pointer to the value. Hence the string and the culture go in directly and
    // the styles by address.
    void* arguments[] = {detail::NewString(domain, text), &styles, InvariantCulture()};
    return Invoke(PARSE, nullptr, arguments);
}

// mono_class_is_assignable_from takes the target first, so the interface comes before the class. A
// null interface, as from a failed lookup by name, counts as not implemented.
bool Implements(MonoClass* klass, MonoClass* interface) {
    return interface != nullptr && mono_class_is_assignable_from(interface, klass);
}

// Signatures can only be stepped through, so index 0 takes one step and index 1 takes two. An
// index one past the last parameter gives null.
MonoClass* ParameterClass(MonoMethod* method, int index) {
    void* iterator = nullptr;
    MonoType* type = nullptr;
    for (int i = 0; i <= index; ++i)
        type = mono_signature_get_params(mono_method_signature(method), &iterator);
    return type ? mono_class_from_mono_type(type) : nullptr;
}

// A public instance accessor with `parameters` parameters (indexers have more).
bool IsPublicAccessor(MonoMethod* method, uint32_t parameters) {
    // The parameter count is what keeps indexers out of records: the getter of this[int] has one
    // parameter where MembersOf asks for none, and its setter has two where one is asked for.
    if (method == nullptr) return false;
    uint32_t flags = mono_method_get_flags(method, nullptr);
    return (flags & MONO_METHOD_ATTR_ACCESS_MASK) == MONO_METHOD_ATTR_PUBLIC &&
           (flags & MONO_METHOD_ATTR_STATIC) == 0 &&
           mono_signature_get_param_count(mono_method_signature(method)) == parameters;
}

std::vector<Member> MembersOf(MonoClass* klass) {
    // The classes from the base down to `klass`, because inherited members are not listed by the
    // derived class itself. For C deriving from B deriving from object the chain is B, C, so
    // inherited members come first in the JSON. The framework roots are left out since they hold
    // no data to map.
    std::vector<MonoClass*> chain;
    for (MonoClass* c = klass; c != nullptr && c != mono_get_object_class() && c != mono_get_enum_class() &&
                               c != CorlibClass("System", "ValueType");
         c = mono_class_get_parent(c)) {
        chain.insert(chain.begin(), c);
    }
    std::vector<Member> fields;
    std::vector<Member> properties;
    for (MonoClass* c : chain) {
        const std::string owner = detail::ClassFullName(c);
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(c, &iterator)) {
            uint32_t flags = mono_field_get_flags(field);
            if ((flags & MONO_FIELD_ATTR_FIELD_ACCESS_MASK) != MONO_FIELD_ATTR_PUBLIC) continue;
            // Statics do not belong to an object, and constants have no storage in it, so their
            // offset would mean nothing to WriteRecord.
            if ((flags & (MONO_FIELD_ATTR_STATIC | MONO_FIELD_ATTR_LITERAL)) != 0) continue;
            Member member;
            member.name = mono_field_get_name(field);
            member.field = field;
            member.type = mono_class_from_mono_type(mono_field_get_type(field));
            member.code = PlainCode(mono_field_get_type(field));
            // Mono counts this offset from the start of the object, header included, for fields of
            // structs as well. It therefore applies to a boxed struct as it does to a class
            // instance, but not to an unboxed value.
            member.offset = mono_field_get_offset(field);
            member.valueType = mono_class_is_valuetype(member.type) != 0;
            member.text = mono_type_get_type(mono_field_get_type(field)) == MONO_TYPE_STRING;
            // A readonly field is written to JSON but skipped by ReadRecord, so it keeps what the
            // constructor gave it.
            member.writable = (flags & MONO_FIELD_ATTR_INIT_ONLY) == 0;
            member.description = base::Format("{0}.{1} ({2})", owner, member.name, MonoTypeName(member.type));
            fields.push_back(std::move(member));
        }
        // The iterator holds the position in the field list; the property walk must begin again
        // from null.
        iterator = nullptr;
        while (MonoProperty* property = mono_class_get_properties(c, &iterator)) {
            MonoMethod* getter = mono_property_get_get_method(property);
            MonoMethod* setter = mono_property_get_set_method(property);
            // Accessors are judged one by one. A property with a public getter and a private
            // setter stays readable and is written out, but is not read back; one with neither
            // accessor public is dropped below.
            if (!IsPublicAccessor(getter, 0)) getter = nullptr;
            if (!IsPublicAccessor(setter, 1)) setter = nullptr;
            if (getter == nullptr && setter == nullptr) continue;
            Member member;
            member.name = mono_property_get_name(property);
            member.getter = getter;
            member.setter = setter;
            member.writable = setter != nullptr;
            // A property with no usable getter still needs a type for reading, and the setter's
            // value parameter has it.
            member.type =
                getter
                    ? mono_class_from_mono_type(mono_signature_get_return_type(mono_method_signature(getter)))
                    : ParameterClass(setter, 0);
            member.description = base::Format("{0}.{1} ({2})", owner, member.name, MonoTypeName(member.type));
            properties.push_back(std::move(member));
        }
    }
    // All fields of the whole chain come before the first property, so a base property follows a
    // derived field. This order is the property order of the written JSON.
    fields.insert(fields.end(), std::make_move_iterator(properties.begin()),
                  std::make_move_iterator(properties.end()));
    return fields;
}

}  // namespace

// The caches behind the provider. They are shared by the walkers of all its mapping calls,
// possibly on several threads, while the walkers themselves hold unlocked caches of their own on
// top.
struct ScriptJsonProvider::Impl {
    // Guards `classes` and `byKey`. It is held for lookups and insertions, not while a class is
    // being described.
    std::shared_mutex mutex;
    // Descriptions sit behind unique_ptr so that their addresses survive a rehash: Info hands out
    // references that are used after the lock is released. Erasing an entry would leave walkers
    // with dangling pointers.
    std::unordered_map<MonoClass*, std::unique_ptr<ClassInfo>> classes;
    // The way back from a key to its class. The domain is part of the lookup because the same type
    // name can stand for different classes in different domains.
    std::map<std::pair<MonoDomain*, std::string>, MonoClass*, std::less<>> byKey;

    // The native entry of a parameterless constructor in `domain` (compiled
    // code belongs to its domain; a class of a shared image is in several),
    // made once: records are made by the thousand.
    using Constructor = void (*)(MonoObject*, MonoException**);
    std::mutex constructorsMutex;
    std::map<std::pair<MonoDomain*, MonoMethod*>, Constructor> constructors;

    Constructor ConstructorOf(MonoDomain* domain, MonoMethod* constructor) {
        // A separate lock, held while the entry is made, so that two threads do not make the same
        // one twice and readers of class descriptions need not wait for it.
        std::lock_guard lock(constructorsMutex);
        // A first request inserts a null entry, which the test below takes as "not made yet". If
        // making it throws, the null stays and the next call tries again.
        Constructor& entry = constructors[{domain, constructor}];
        if (entry == nullptr) {
            detail::DomainScope scope(domain);
            entry = reinterpret_cast<Constructor>(mono_method_get_unmanaged_thunk(constructor));
        }
        return entry;
    }

    const ClassInfo& Info(MonoClass* klass) {
        {
            std::shared_lock lock(mutex);
            if (auto found = classes.find(klass); found != classes.end()) return *found->second;
        }
        // Runs without the lock, so two threads may describe the same class at once. emplace then
        // keeps the entry that got in first and the other description is dropped; both callers
        // return the stored one.
        auto info = Describe(klass);
        std::unique_lock lock(mutex);
        auto [it, added] = classes.emplace(klass, std::move(info));
        return *it->second;
    }

    // The order of the tests matters, since a class can match several. Enumerations go before
    // other value types, arrays before IList because arrays implement it, and IDictionary before
    // IList. What is left over is a record. The key is the full type name except for primitives
    // and strings, which use the short names that registrations are looked up by.
    static std::unique_ptr<ClassInfo> Describe(MonoClass* klass) {
        auto info = std::make_unique<ClassInfo>();
        info->klass = klass;
        info->valueType = mono_class_is_valuetype(klass) != 0;
        MonoType* type = mono_class_get_type(klass);
        int code = mono_type_get_type(type);
        info->key = MonoTypeName(klass);
        if (code == MONO_TYPE_VALUETYPE && mono_class_is_enum(klass)) {
            info->shape = Shape::Enum;
            // The code is that of the underlying type while the key stays the enumeration's own
            // name, so values are written and read as numbers and the registrations consulted are
            // those of the number type.
            info->code = mono_type_get_type(mono_class_enum_basetype(klass));
            return info;
        }
        if (const char* plain = PlainKey(code)) {
            info->shape = Shape::Primitive;
            info->code = code;
            info->key = plain;
            return info;
        }
        if (code == MONO_TYPE_STRING) {
            info->shape = Shape::String;
            info->key = "string";
            return info;
        }
        if (code == MONO_TYPE_CHAR) {
            info->shape = Shape::Char;
            return info;
        }
        if (code == MONO_TYPE_OBJECT) {
            info->shape = Shape::Object;
            return info;
        }
        // Decimal has no type code of its own and appears as an ordinary struct, so it is
        // recognised by name. Without this it would be mapped as a record.
        if (info->key == "System.Decimal") {
            info->shape = Shape::Decimal;
            return info;
        }
        if (code == MONO_TYPE_SZARRAY) {
            info->shape = Shape::Array;
            info->element = mono_class_get_element_class(klass);
            return info;
        }
        // Value types get no constructor because New hands them out zeroed. For a class, null is
        // not an error yet: it can still be written, and New throws when one has to be made.
        info->constructor = info->valueType ? nullptr : mono_class_get_method_from_name(klass, ".ctor", 0);
        if (Implements(klass, CorlibClass("System.Collections", "IDictionary"))) {
            info->shape = Shape::Dictionary;
            // The indexer's setter takes the key and the value, so the element type is its second
            // parameter. A dictionary without one can still be written, since WriteDictionary uses
            // the enumerator; ReadDictionary refuses it.
            info->add = mono_class_get_method_from_name(klass, "set_Item", 2);
            if (info->add != nullptr) info->element = ParameterClass(info->add, 1);
            return info;
        }
        if (Implements(klass, CorlibClass("System.Collections", "IList"))) {
            info->shape = Shape::List;
            info->add = mono_class_get_method_from_name(klass, "Add", 1);
            info->count = mono_class_get_method_from_name(klass, "get_Count", 0);
            info->item = mono_class_get_method_from_name(klass, "get_Item", 1);
            if (info->add != nullptr) info->element = ParameterClass(info->add, 0);
            // A prefix test on the full name, so it holds for List<T> itself and not for classes
            // derived from it, whose names differ. Those go through Add, get_Count and get_Item,
            // which keeps any behaviour they add.
            if (info->key.rfind("System.Collections.Generic.List`1<", 0) == 0) {
                info->items = mono_class_get_field_from_name(klass, "_items");
                info->size = mono_class_get_field_from_name(klass, "_size");
                // The direct path needs both private fields. If the runtime's List<T> lacks
                // either, both are cleared and the list is handled through its methods.
                if (info->items == nullptr || info->size == nullptr) info->items = info->size = nullptr;
                if (info->items != nullptr) {
                    info->itemsOffset = mono_field_get_offset(info->items);
                    info->sizeOffset = mono_field_get_offset(info->size);
                }
            }
            return info;
        }
        info->shape = Shape::Record;
        info->members = MembersOf(klass);
        return info;
    }

    // Ties `key` to `klass` in `domain`. The shared lock comes first because the key is usually
    // known already. When two threads both miss, emplace keeps the first entry and ignores the
    // second.
    void Remember(MonoDomain* domain, const std::string& key, MonoClass* klass) {
        {
            std::shared_lock lock(mutex);
            if (byKey.find(std::pair(domain, key)) != byKey.end()) return;
        }
        std::unique_lock lock(mutex);
        byKey.emplace(std::pair(domain, key), klass);
    }

    // Answers from remembered keys first, then asks the current script domain for a type of that
    // name. A failed search is not cached, so a type that is loaded later can still be found under
    // the same key. Null means the key is unknown here.
    MonoClass* Resolve(MonoDomain* domain, std::string_view key) {
        {
            std::shared_lock lock(mutex);
            if (auto found = byKey.find(std::pair(domain, std::string(key))); found != byKey.end())
                return found->second;
        }
        Domain* script = Domain::Current();
        if (script == nullptr) return nullptr;
        auto type = script->FindType(key);
        if (!type) return nullptr;
        Remember(domain, std::string(key), type->Native());
        return type->Native();
    }
};

ScriptJsonProvider::ScriptJsonProvider() : _impl(std::make_unique<Impl>()) {}
ScriptJsonProvider::~ScriptJsonProvider() = default;

// One provider for the process, so mappers that install it share the class descriptions. The
// static is initialised once even when several threads arrive together.
std::shared_ptr<ScriptJsonProvider> ScriptJsonProvider::Shared() {
    static const std::shared_ptr<ScriptJsonProvider> provider = std::make_shared<ScriptJsonProvider>();
    return provider;
}

void ScriptJsonProvider::Install(JsonMapper& mapper) {
    mapper.SetTypeProvider(Shared());
}

// Returning the key also remembers it for the current domain; that is what lets a later Import
// with this key find the class again.
std::string ScriptJsonProvider::KeyOf(MonoClass* klass) {
    const ClassInfo& info = _impl->Info(klass);
    _impl->Remember(mono_domain_get(), info.key, klass);
    return info.key;
}

// Splits an object into the key and the native value that the mapper works with. Primitives and
// strings become C++ values. Everything else, enumerations included, stays a wrapped script
// object. `value` must not be null, because its class is read first.
std::pair<std::string, std::any> ScriptJsonProvider::Keyed(MonoObject* value) {
    MonoClass* klass = mono_object_get_class(value);
    const ClassInfo& info = _impl->Info(klass);
    _impl->Remember(mono_domain_get(), info.key, klass);
    if (info.shape == Shape::Primitive) return {info.key, PlainAny(info.code, mono_object_unbox(value))};
    if (info.shape == Shape::String) return {info.key, detail::ToUtf8(reinterpret_cast<MonoString*>(value))};
    return {info.key, ScriptObject::Wrap(value)};
}

// The reverse of what the mapper holds: an empty any becomes null, a wrapped object is returned as
// it is, text and primitives become new objects in `domain`. Types must match exactly, so an any
// holding a const char* ends in the exception.
MonoObject* ScriptJsonProvider::ToManaged(MonoDomain* domain, const std::any& value) {
    if (!value.has_value()) return nullptr;
    if (auto* object = std::any_cast<ScriptObject>(&value)) return object->Get();
    if (auto* text = std::any_cast<std::string>(&value))
        return reinterpret_cast<MonoObject*>(detail::NewString(domain, *text));
    struct Plain {
        // The class is held as a getter function and called at the time of use, so building this
        // table asks nothing of the runtime.
        const std::type_info& type;
        int code;
        MonoClass* (*klass)();
    };
    static const Plain PLAIN[] = {
        {typeid(bool), MONO_TYPE_BOOLEAN, &mono_get_boolean_class},
        {typeid(int8_t), MONO_TYPE_I1, &mono_get_sbyte_class},
        {typeid(uint8_t), MONO_TYPE_U1, &mono_get_byte_class},
        {typeid(int16_t), MONO_TYPE_I2, &mono_get_int16_class},
        {typeid(uint16_t), MONO_TYPE_U2, &mono_get_uint16_class},
        {typeid(int32_t), MONO_TYPE_I4, &mono_get_int32_class},
        {typeid(uint32_t), MONO_TYPE_U4, &mono_get_uint32_class},
        {typeid(int64_t), MONO_TYPE_I8, &mono_get_int64_class},
        {typeid(uint64_t), MONO_TYPE_U8, &mono_get_uint64_class},
        {typeid(float), MONO_TYPE_R4, &mono_get_single_class},
        {typeid(double), MONO_TYPE_R8, &mono_get_double_class},
    };
    for (const Plain& plain : PLAIN) {
        if (value.type() == plain.type) return BoxPlain(domain, plain.klass(), plain.code, value);
    }
    throw std::invalid_argument("the JSON mapper made a value that scripts cannot hold");
}

namespace detail {

// Writes and reads script values for one mapping call.
class JsonWalker {
  public:
    // The domain is taken from the thread at construction and used for everything the walk
    // creates. The right domain must therefore be current before a walker is made.
    JsonWalker(ScriptJsonProvider::Impl& impl, JsonMapper& mapper)
        : _impl(impl), _mapper(mapper), _domain(mono_domain_get()) {}

    void Write(MonoObject* value, JsonWriter& writer) {
        if (value == nullptr) {
            writer.WriteNull();
            return;
        }
        // The object's own class decides, not the declared type of the member or element that
        // holds it. A derived object in a base-typed field is written with all of its own members.
        const ClassInfo& info = InfoOf(value);
        switch (info.shape) {
            case Shape::Primitive:
            case Shape::Enum:
                WritePlain(info.code, mono_object_unbox(value), writer);
                return;
            case Shape::String:
                WriteString(reinterpret_cast<MonoString*>(value), writer);
                return;
            case Shape::Char: {
                auto* unit = static_cast<mono_unichar2*>(mono_object_unbox(value));
                writer.Write(detail::ToUtf8(mono_string_new_utf16(_domain, unit, 1)));
                return;
            }
            case Shape::Decimal:
                // Parsed into a Json value first so that it is written as a number; passing the
                // text to Write would put it in quotes.
                writer.WriteValue(Json::parse(DecimalText(value)));
                return;
            default:
                // Registrations for the type win; without any, no detour through the mapper.
                if (Registered(info.key)) {
                    _mapper.ExportValue(info.key, ScriptObject::Wrap(value), writer);
                } else {
                    WriteComposite(info, value, writer);
                }
                return;
        }
    }

    // `raw` points at the unboxed value, and `code` must be one that PlainKey knows, since its
    // result goes on as a key. Enumerations arrive here with their underlying code, so an exporter
    // registered for "int32" also gets the values of an int-based enumeration.
    void WritePlain(int code, const void* raw, JsonWriter& writer) {
        const char* key = PlainKey(code);
        if (Registered(key)) {
            _mapper.ExportValue(key, PlainAny(code, raw), writer);
        } else {
            WritePlainRaw(code, raw, writer);
        }
    }

    void WriteString(MonoString* text, JsonWriter& writer) {
        if (text == nullptr) {
            writer.WriteNull();
        } else if (Registered("string")) {
            _mapper.ExportValue("string", detail::ToUtf8(text), writer);
        } else {
            writer.Write(detail::ToUtf8(text));
        }
    }

    // The containers and records (what reaches the provider by key).
    void WriteComposite(MonoObject* value, JsonWriter& writer) {
        // The entry for Export. Unlike Write, it does not look for a registration on the value's
        // own container or record type, so a value the mapper passed to the provider is not sent
        // straight back to the mapper. Nested values do go through Write and are checked.
        WriteComposite(InfoOf(value), value, writer);
    }

    // `info` describes the class of `value`.
    void WriteComposite(const ClassInfo& info, MonoObject* value, JsonWriter& writer) {
        switch (info.shape) {
            case Shape::Array:
                WriteArray(info, reinterpret_cast<MonoArray*>(value), writer);
                return;
            case Shape::List:
                WriteList(info, value, writer);
                return;
            case Shape::Dictionary:
                WriteDictionary(value, writer);
                return;
            case Shape::Record:
            case Shape::Object:
                WriteRecord(info, value, writer);
                return;
            default:
                // Single values go back to Write. This cannot go round in circles, because Write
                // handles all of these shapes without calling WriteComposite.
                Write(value, writer);
                return;
        }
    }

    // Makes a value of `klass` from `json`; value types are returned boxed. JSON null becomes a
    // null reference for classes before any importer is asked, while value types go on, because
    // they cannot be null.
    MonoObject* Read(MonoClass* klass, const Json& json) {
        const ClassInfo& info = Info(klass);
        if (json.is_null() && !info.valueType) return nullptr;
        switch (info.shape) {
            case Shape::Primitive:
            case Shape::Enum: {
                int64_t raw = 0;
                ReadPlain(info.code, json, &raw);
                return Box(klass, &raw);
            }
            case Shape::String:
                return reinterpret_cast<MonoObject*>(ReadString(json));
            case Shape::Char:
                return ReadChar(klass, json);
            case Shape::Decimal:
                if (!json.is_number()) detail::ThrowKindMismatch("a number", json);
                // The number is turned back into JSON text and parsed by System.Decimal itself.
                // Other kinds of JSON, numbers in quotes included, are refused above.
                return ParseDecimal(_domain, json.dump());
            case Shape::Object:
                return ReadAny(json);
            default: {
                if (!Registered(info.key)) return ReadComposite(info, json);
                // The mapper is given the key and not the class. Should it come back through
                // Import, Resolve has to find this very class, so the key is remembered before the
                // call.
                _impl.Remember(_domain, info.key, klass);
                std::any made = _mapper.ImportValue(info.key, json);
                MonoObject* object = ScriptJsonProvider::ToManaged(_domain, made);
                // A registered importer may return any object. Storing one of the wrong class in a
                // typed field or array would break the runtime's type rules, so it is stopped
                // here.
                if (object != nullptr && mono_object_isinst(object, klass) == nullptr) {
                    throw JsonException("the importer for " + info.key + " made a value of another type");
                }
                // Callers unbox the results for value types, and a null cannot be unboxed.
                if (object == nullptr && info.valueType)
                    throw JsonException("the importer for " + info.key + " made null");
                return object;
            }
        }
    }

    // Fills `raw` with the width of `code` and no more, on both paths. `raw` may thus be an array
    // slot or the start of a larger buffer.
    void ReadPlain(int code, const Json& json, void* raw) {
        const char* key = PlainKey(code);
        if (Registered(key)) {
            PlainRaw(code, _mapper.ImportValue(key, json), raw);
        } else {
            ReadPlainRaw(code, json, raw);
        }
    }

    MonoString* ReadString(const Json& json) {
        if (json.is_null()) return nullptr;
        if (Registered("string")) {
            return reinterpret_cast<MonoString*>(
                ScriptJsonProvider::ToManaged(_domain, _mapper.ImportValue("string", json)));
        }
        return detail::NewString(_domain, detail::ReadString(json));
    }

    // Reads a container or record without asking for a registration on its own type, as
    // WriteComposite does for writing. The single values fall back to Read, which deals with them
    // directly.
    MonoObject* ReadComposite(const ClassInfo& info, const Json& json) {
        switch (info.shape) {
            case Shape::Array:
                return ReadArray(info, json);
            case Shape::List:
                return ReadList(info, json);
            case Shape::Dictionary:
                return ReadDictionary(info, json);
            case Shape::Record:
                return ReadRecord(info, json);
            default:
                return Read(info.klass, json);
        }
    }

  private:
    struct ArrayInfo {
        MonoClass* element = nullptr;
        bool valueElements = false;
        int code = 0;
        int size = 0;
    };

    // What the walk needs of an array class, asked once per class.
    const ArrayInfo& ArrayOf(MonoClass* arrayClass) {
        // Returned references stay valid while nested arrays add entries, because an unordered_map
        // does not move its elements when it grows.
        auto [known, added] = _arrays.try_emplace(arrayClass);
        if (added) {
            ArrayInfo& info = known->second;
            info.element = mono_class_get_element_class(arrayClass);
            info.valueElements = mono_class_is_valuetype(info.element) != 0;
            info.code = PlainCode(mono_class_get_type(info.element));
            info.size = mono_array_element_size(arrayClass);
        }
        return known->second;
    }

    // The provider's description of `klass`, asked once per class for the
    // walk (descriptions are never dropped or changed).
    const ClassInfo& Info(MonoClass* klass) {
        // A cache in front of the provider's: after the first request for a class the walk no
        // longer takes the shared lock for it.
        auto [known, added] = _infos.try_emplace(klass, nullptr);
        if (added) known->second = &_impl.Info(klass);
        return *known->second;
    }

    // The description of the class of `value` (not null), found by the
    // object's vtable, the first word of every object: a vtable belongs to
    // one class, so the runtime is asked once per vtable for the walk.
    const ClassInfo& InfoOf(MonoObject* value) {
        void* vtable = nullptr;
        std::memcpy(&vtable, value, sizeof vtable);
        // In a list of a thousand records of one class this test spares the map lookup for each
        // after the first, as long as no other class comes in between. The initial null cannot
        // match, since the vtable pointer of a live object is not null.
        if (vtable == _lastVTable) return *_lastInfo;
        auto [known, added] = _byVTable.try_emplace(vtable, nullptr);
        if (added) known->second = &Info(mono_object_get_class(value));
        _lastVTable = vtable;
        _lastInfo = known->second;
        return *known->second;
    }

    // The mapper's HasRegistration, asked once per key for as long as no
    // registration is added (a walk asks it for every value). The keys are
    // the provider's class keys and static names, which outlive the walker
    // and keep their place: they are known by where their text is.
    bool Registered(std::string_view key) {
        const uint64_t count = _mapper.RegistrationCount();
        // An importer or exporter may add registrations in the middle of a walk. A changed count
        // throws away all the answers, because a type that had none before may have one now.
        if (count != _registrationCount) {
            _registered.clear();
            _registrationCount = count;
        }
        // The address of the text is the lookup key, not its content. A temporary string must not
        // be passed: a later one at the same address would get the earlier answer.
        auto [known, added] = _registered.try_emplace(key.data(), false);
        if (added) known->second = _mapper.HasRegistration(key);
        return known->second;
    }

    void WriteEnum(const ClassInfo& info, const void* raw, JsonWriter& writer) {
        _mapper.ExportValue(PlainKey(info.code), PlainAny(info.code, raw), writer);
    }

    MonoObject* Box(MonoClass* klass, void* raw) { return mono_value_box(_domain, klass, raw); }

    void WriteArray(const ClassInfo& info, MonoArray* array, JsonWriter& writer) {
        WriteElements(info.klass, array, mono_array_length(array), writer);
    }

    // The first `length` elements of `array` (of the array class `arrayClass`).
    void WriteElements(MonoClass* arrayClass, MonoArray* array, uintptr_t length, JsonWriter& writer) {
        // The length is given separately because the element array of a List<T> can be longer than
        // the list: with room for 4 and a count of 3, the last slot must not be written.
        const ArrayInfo& known = ArrayOf(arrayClass);
        MonoClass* element = known.element;
        const bool valueElements = known.valueElements;
        const int code = known.code;
        const int size = known.size;
        writer.WriteArrayStart();
        for (uintptr_t i = 0; i < length; ++i) {
            char* slot = mono_array_addr_with_size(array, size, i);
            detail::WithPath(
                [&] { return "[" + std::to_string(i) + "]"; },
                [&] {
                    // Primitives and enumerations are read straight from the slot. Other value
                    // types need a box so that Write can ask for their class, and for references
                    // the slot holds the object pointer itself.
                    if (code != 0) {
                        WritePlain(code, slot, writer);
                    } else {
                        Write(valueElements ? Box(element, slot) : *reinterpret_cast<MonoObject**>(slot),
                              writer);
                    }
                });
        }
        writer.WriteArrayEnd();
    }

    void WriteList(const ClassInfo& info, MonoObject* list, JsonWriter& writer) {
        // Reads a List<T> directly from its two fields instead of calling get_Count and get_Item
        // for every element. The array's own class is passed on, since `info` describes the list
        // and not the array.
        if (info.items != nullptr) {
            MonoArray* items = nullptr;
            int32_t size = 0;
            std::memcpy(&items, reinterpret_cast<const char*>(list) + info.itemsOffset, sizeof items);
            std::memcpy(&size, reinterpret_cast<const char*>(list) + info.sizeOffset, sizeof size);
            WriteElements(mono_object_get_class(reinterpret_cast<MonoObject*>(items)), items, size, writer);
            return;
        }
        if (info.count == nullptr || info.item == nullptr)
            throw JsonException("the list " + info.key + " cannot be enumerated");
        // Taken once before the loop; the elements are then fetched by index, and a value-type
        // result of get_Item comes back boxed, ready for Write.
        const int32_t count = *static_cast<int32_t*>(mono_object_unbox(Invoke(info.count, list, nullptr)));
        writer.WriteArrayStart();
        for (int32_t i = 0; i < count; ++i) {
            void* arguments[] = {&i};
            MonoObject* element = Invoke(info.item, list, arguments);
            detail::WithPath([&] { return "[" + std::to_string(i) + "]"; }, [&] { Write(element, writer); });
        }
        writer.WriteArrayEnd();
    }

    void WriteDictionary(MonoObject* dictionary, JsonWriter& writer) {
        // These are interface methods with no body of their own, so each must be resolved for the
        // actual object before Invoke can call it. The declarations are searched once for the
        // process.
        static MonoMethod* const GET_ENUMERATOR =
            CorlibMethod("System.Collections.IDictionary:GetEnumerator()");
        static MonoMethod* const MOVE_NEXT = CorlibMethod("System.Collections.IEnumerator:MoveNext()");
        static MonoMethod* const KEY = CorlibMethod("System.Collections.IDictionaryEnumerator:get_Key()");
        static MonoMethod* const VALUE = CorlibMethod("System.Collections.IDictionaryEnumerator:get_Value()");
        MonoObject* enumerator =
            Invoke(mono_object_get_virtual_method(dictionary, GET_ENUMERATOR), dictionary, nullptr);
        // Resolved once for the enumerator and used for all entries, since its class does not
        // change during the loop.
        MonoMethod* moveNext = mono_object_get_virtual_method(enumerator, MOVE_NEXT);
        MonoMethod* key = mono_object_get_virtual_method(enumerator, KEY);
        MonoMethod* value = mono_object_get_virtual_method(enumerator, VALUE);
        writer.WriteObjectStart();
        while (*static_cast<MonoBoolean*>(mono_object_unbox(Invoke(moveNext, enumerator, nullptr))) != 0) {
            MonoObject* name = Invoke(key, enumerator, nullptr);
            // The test is on the key objects and not on the declared key type. A Hashtable whose
            // keys all happen to be strings can be written, and an empty dictionary with int keys
            // gives an empty object.
            if (mono_object_get_class(name) != mono_get_string_class()) {
                throw JsonException("only dictionaries with text keys map to JSON, not keys of " +
                                    MonoTypeName(mono_object_get_class(name)));
            }
            std::string text = detail::ToUtf8(reinterpret_cast<MonoString*>(name));
            writer.WritePropertyName(text);
            MonoObject* element = Invoke(value, enumerator, nullptr);
            detail::WithPath([&] { return "." + text; }, [&] { Write(element, writer); });
        }
        writer.WriteObjectEnd();
    }

    // Writes the readable members in the order MembersOf put them. It covers classes, boxed
    // structs and plain System.Object, which has no members and gives an empty object.
    void WriteRecord(const ClassInfo& info, MonoObject* record, JsonWriter& writer) {
        writer.WriteObjectStart();
        for (const Member& member : info.members) {
            // A property with a setter alone has nothing to write. It must be skipped before its
            // name is written, or the name would be left without a value.
            if (member.field == nullptr && member.getter == nullptr) continue;
            writer.WritePropertyName(member.name);
            detail::WithPath([&] { return "." + member.name; },
                             [&] {
                                 // Meaningful for fields; a property has offset 0, and the
                                 // branches below use the getter instead. The offset includes the
                                 // object header, so it is added to the object pointer and not to
                                 // unboxed data.
                                 const char* place = reinterpret_cast<const char*>(record) + member.offset;
                                 if (member.field != nullptr && member.code != 0) {
                                     int64_t raw = 0;
                                     // The bytes land at the start of `raw`, and WritePlain reads
                                     // them back from there with the same width, so a short needs
                                     // 2 bytes and the other 6 are ignored.
                                     std::memcpy(&raw, place, PlainSize(member.code));
                                     WritePlain(member.code, &raw, writer);
                                     return;
                                 }
                                 MonoObject* value = nullptr;
                                 if (member.field == nullptr) {
                                     value = Invoke(member.getter, record, nullptr);
                                 } else if (member.valueType) {
                                     // A struct field lies inside the record without a header. The
                                     // runtime makes a boxed copy, which Write needs in order to
                                     // find the class.
                                     value = mono_field_get_value_object(_domain, member.field, record);
                                 } else {
                                     std::memcpy(&value, place, sizeof value);  // a reference: no box needed
                                     if (member.text) {
                                         WriteString(reinterpret_cast<MonoString*>(value), writer);
                                         return;
                                     }
                                 }
                                 Write(value, writer);
                             });
        }
        writer.WriteObjectEnd();
    }

    MonoObject* ReadChar(MonoClass* klass, const Json& json) {
        MonoString* text = detail::NewString(_domain, detail::ReadString(json));
        // The length counts UTF-16 units, as a script char does. "A" has 1 and passes; an empty
        // text has 0 and an emoji outside the basic plane has 2, so both are refused.
        if (mono_string_length(text) != 1)
            throw JsonException(base::Format("expected one character, found {0}", json.dump()));
        mono_unichar2 unit = mono_string_chars(text)[0];
        return Box(klass, &unit);
    }

    // A value for an object-typed member: what the JSON holds.
    MonoObject* ReadAny(const Json& json) {
        // With no declared type to go by, the JSON kind picks the class: strings, booleans and
        // doubles map directly, arrays become object[], and null ends in the default case as a
        // null reference.
        switch (SourceKindOf(json)) {
            case JsonSourceKind::String:
                return ScriptJsonProvider::ToManaged(_domain, json.get<std::string>());
            case JsonSourceKind::Boolean:
                return ScriptJsonProvider::ToManaged(_domain, json.get<bool>());
            case JsonSourceKind::Integer: {
                int64_t value =
                    json.is_number_unsigned() && json.get<uint64_t>() > INT64_MAX ? 0 : json.get<int64_t>();
                // The smaller type is preferred where the number fits: 5 becomes a boxed Int32 and
                // 3000000000 a boxed Int64. Script code that unboxes the value has to name the
                // type it really got.
                if (value >= INT32_MIN && value <= INT32_MAX)
                    return ScriptJsonProvider::ToManaged(_domain, static_cast<int32_t>(value));
                return ScriptJsonProvider::ToManaged(_domain, value);
            }
            case JsonSourceKind::Float:
                return ScriptJsonProvider::ToManaged(_domain, json.get<double>());
            case JsonSourceKind::Array: {
                MonoArray* array = mono_array_new(_domain, mono_get_object_class(), json.size());
                for (size_t i = 0; i < json.size(); ++i) {
                    MonoObject* element = detail::WithPath([&] { return "[" + std::to_string(i) + "]"; },
                                                           [&] { return ReadAny(json[i]); });
                    mono_array_setref(array, i, element);
                }
                return reinterpret_cast<MonoObject*>(array);
            }
            case JsonSourceKind::Object: {
                Domain* script = Domain::Current();
                auto type = script ? script->FindType("Rovane.Json.JsonObject") : std::nullopt;
                if (!type) throw JsonException("no JSON object type in this domain");
                // Calls ReadComposite directly, so a registration for this object type is not
                // consulted for nested objects of unknown type.
                return ReadComposite(Info(type->Native()), json);
            }
            default:
                return nullptr;
        }
    }

    MonoObject* ReadArray(const ClassInfo& info, const Json& json) {
        if (!json.is_array()) detail::ThrowKindMismatch("an array for " + info.key, json);
        return reinterpret_cast<MonoObject*>(ReadElements(info.element, json));
    }

    // Makes the array at its full length and fills it in place. It serves plain arrays as well as
    // List<T>, which takes the result over as its element array.
    MonoArray* ReadElements(MonoClass* element, const Json& json) {
        MonoArray* array = mono_array_new(_domain, element, json.size());
        const bool valueElements = mono_class_is_valuetype(element) != 0;
        const int code = PlainCode(mono_class_get_type(element));
        const int size = mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
        for (size_t i = 0; i < json.size(); ++i) {
            detail::WithPath([&] { return "[" + std::to_string(i) + "]"; },
                             [&] {
                                 if (code != 0) {
                                     // The primitive is read straight into its slot, with no box
                                     // in between. An enumeration array takes the same path with
                                     // its underlying code.
                                     ReadPlain(code, json[i], mono_array_addr_with_size(array, size, i));
                                     return;
                                 }
                                 MonoObject* value = Read(element, json[i]);
                                 if (valueElements) {
                                     // A struct may contain references, so it is copied by the
                                     // runtime, which tells the garbage collector about them; a
                                     // plain memcpy would not. mono_array_setref below does the
                                     // same for elements that are references.
                                     mono_value_copy_array(array, static_cast<int>(i),
                                                           mono_object_unbox(value), 1);
                                 } else {
                                     mono_array_setref(array, i, value);
                                 }
                             });
        }
        return array;
    }

    // mono_object_new gives zeroed memory and runs no constructor. That is already a complete
    // value for a struct, returned boxed. A class must have its parameterless constructor run, or
    // its field initialisers would be missing.
    MonoObject* New(const ClassInfo& info) {
        MonoObject* made = mono_object_new(_domain, info.klass);
        if (info.valueType) return made;
        if (info.constructor == nullptr) throw JsonException(info.key + " has no parameterless constructor");
        // The walker's own cache spares the lock in ConstructorOf for all but the first object of
        // a class.
        auto [known, added] = _constructors.try_emplace(info.constructor, nullptr);
        if (added) known->second = _impl.ConstructorOf(_domain, info.constructor);
        MonoException* failure = nullptr;
        // The native entry reports a script exception through its last parameter and returns
        // normally, so `failure` has to be checked before the object is used.
        known->second(made, &failure);
        detail::ThrowIfManaged(reinterpret_cast<MonoObject*>(failure));
        return made;
    }

    // What a method takes for a value of `klass`: the value itself for value
    // types, the object for references.
    static void* Argument(MonoClass* klass, MonoObject* value) {
        // For a value type `value` must be a box and not null, since its content address is taken.
        return mono_class_is_valuetype(klass) ? mono_object_unbox(value) : value;
    }

    MonoObject* ReadList(const ClassInfo& info, const Json& json) {
        if (info.add == nullptr || info.element == nullptr)
            throw JsonException("the list " + info.key + " cannot be filled");
        if (!json.is_array()) detail::ThrowKindMismatch("an array for " + info.key, json);
        MonoObject* list = New(info);
        if (info.items != nullptr) {
            // The elements are read into an array of exactly the right length, which replaces the
            // one the constructor made. The count must be set along with it: without it the list
            // would still report 0 elements.
            MonoArray* items = ReadElements(info.element, json);
            int32_t size = static_cast<int32_t>(json.size());
            // mono_field_set_value takes a reference field's new value as the object itself and a
            // value field's as a pointer, hence the address for the count but not for the array.
            mono_field_set_value(list, info.items, items);
            mono_field_set_value(list, info.size, &size);
            return list;
        }
        for (size_t i = 0; i < json.size(); ++i) {
            MonoObject* element = detail::WithPath([&] { return "[" + std::to_string(i) + "]"; },
                                                   [&] { return Read(info.element, json[i]); });
            // Add is called once per element, in JSON order. The element was read as the type of
            // Add's parameter, so the same type decides whether to unbox it.
            void* arguments[] = {Argument(info.element, element)};
            Invoke(info.add, list, arguments);
        }
        return list;
    }

    MonoObject* ReadDictionary(const ClassInfo& info, const Json& json) {
        // Here the declared key type counts, which is stricter than writing: Hashtable takes keys
        // of type object and is refused, although it can be written when its keys are strings.
        if (info.add == nullptr || info.element == nullptr ||
            ParameterClass(info.add, 0) != mono_get_string_class()) {
            throw JsonException("only dictionaries with text keys map to JSON, not " + info.key);
        }
        if (!json.is_object()) detail::ThrowKindMismatch("an object for " + info.key, json);
        MonoObject* dictionary = New(info);
        for (auto it = json.begin(); it != json.end(); ++it) {
            const std::string& name = it.key();
            MonoObject* element =
                detail::WithPath([&] { return "." + name; }, [&] { return Read(info.element, it.value()); });
            void* arguments[] = {detail::NewString(_domain, name), Argument(info.element, element)};
            // Entries are stored through the indexer's setter and in the order of the JSON text;
            // Dictionary's indexer replaces the value of a key that is already there where its Add
            // would throw.
            Invoke(info.add, dictionary, arguments);
        }
        return dictionary;
    }

    // Creates the record and then overwrites the members that the JSON names. Names in the JSON
    // that match no writable member are ignored.
    MonoObject* ReadRecord(const ClassInfo& info, const Json& json) {
        // A struct read from null is its zero value (a protected string holding null, say).
        if (json.is_null() && info.valueType) return New(info);
        if (!json.is_object()) detail::ThrowKindMismatch("an object for " + info.key, json);
        MonoObject* record = New(info);
        for (const Member& member : info.members) {
            if (!member.writable) continue;
            auto it = json.find(member.name);
            // A member missing from the JSON keeps the value from the constructor, or zero in a
            // struct. This differs from a JSON null, which is read and stores a null reference in
            // a class-typed member.
            if (it == json.end()) continue;
            MonoObject* value = nullptr;
            int64_t raw = 0;
            // Covers just the reading of the value. Storing it comes afterwards, so what a
            // property setter throws is not given the member's description.
            try {
                if (member.field != nullptr && member.code != 0) {
                    ReadPlain(member.code, *it, &raw);
                } else {
                    value = Read(member.type, *it);
                }
            } catch (const JsonException& error) {
                // The path "$" means that the member's own value was at fault, and then the
                // description is added, for example " for HotUpdateScripts.Enemy.hp
                // (System.Int32)". An error from deeper down already has a path and gets one more
                // step in front, so the description is not repeated at every level.
                if (error.Path() != "$") throw error.Within("." + member.name);
                throw JsonException(error.Reason() + " for " + member.description).Within("." + member.name);
            }
            if (member.field != nullptr && member.code != 0) {
                // `raw` holds the primitive at its start and the runtime copies the field's own
                // width from there, which also suits enumeration fields.
                mono_field_set_value(record, member.field, &raw);
            } else if (member.field != nullptr) {
                mono_field_set_value(record, member.field, Argument(member.type, value));
            } else {
                void* arguments[] = {Argument(member.type, value)};
                // The setter runs script code, in member order and after all fields have been set,
                // so it can rely on the field values but not on properties that come later.
                Invoke(member.setter, record, arguments);
            }
        }
        return record;
    }

    ScriptJsonProvider::Impl& _impl;
    JsonMapper& _mapper;
    MonoDomain* _domain;
    // The largest count serves as "not asked yet": the first call to Registered sees a difference
    // and takes over the mapper's real count.
    uint64_t _registrationCount = ~uint64_t{0};
    std::unordered_map<const char*, bool> _registered;
    std::unordered_map<void*, const ClassInfo*> _byVTable;
    void* _lastVTable = nullptr;
    const ClassInfo* _lastInfo = nullptr;
    // Entries belong to one domain, which is why the method alone is enough as the key here: a
    // walker does not change its domain.
    std::unordered_map<MonoMethod*, ScriptJsonProvider::Impl::Constructor> _constructors;
    std::unordered_map<MonoClass*, const ClassInfo*> _infos;
    std::unordered_map<MonoClass*, ArrayInfo> _arrays;
};

}  // namespace detail

bool ScriptJsonProvider::Export(std::string_view typeKey, const std::any& value, JsonWriter& writer,
                                JsonMapper& mapper) {
    // The object's own class decides how it is written and `typeKey` is not used. A value that is
    // no ScriptObject is declined with false, while an empty one counts as handled and writes
    // null.
    const ScriptObject* object = std::any_cast<ScriptObject>(&value);
    if (object == nullptr) return false;
    if (!*object) {
        writer.WriteNull();
        return true;
    }
    // Must come before the walker is made, since its constructor reads the current domain, and
    // must last until the walk is over.
    detail::DomainScope scope(object->Domain());
    detail::JsonWalker(*_impl, mapper).WriteComposite(object->Get(), writer);
    return true;
}

std::optional<std::any> ScriptJsonProvider::Import(std::string_view typeKey, const Json& json,
                                                   JsonMapper& mapper) {
    // Works in the thread's current domain, since there is no object yet to take one from. An
    // unknown key returns nullopt, which is different from the empty ScriptObject returned below
    // for a JSON null.
    MonoClass* klass = _impl->Resolve(mono_domain_get(), typeKey);
    if (klass == nullptr) return std::nullopt;
    const ClassInfo& info = _impl->Info(klass);
    if (json.is_null() && !info.valueType) return std::any(ScriptObject());
    MonoObject* made = detail::JsonWalker(*_impl, mapper).ReadComposite(info, json);
    return std::any(ScriptObject::Wrap(made));
}

// Starts from a known class, so no key has to be resolved, and goes through Read, so a
// registration for `klass` itself is honoured. The result is null for a JSON null when `klass` is
// a reference type, and boxed when it is a value type.
MonoObject* ScriptJsonProvider::Read(MonoClass* klass, const Json& json, JsonMapper& mapper) {
    return detail::JsonWalker(*_impl, mapper).Read(klass, json);
}

}  // namespace rovane::script
