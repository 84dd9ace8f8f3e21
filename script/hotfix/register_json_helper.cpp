#include "script/hotfix/register_json_helper.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>

#include <map>
#include <mutex>
#include <stdexcept>

#include "script/hotfix/plain_text.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"
#include "script/runtime/script_object.h"
#include "script/runtime/thread_attachment.h"

namespace rovane::script {
namespace {

enum class TextRule { Number, ParseOrZero, TrueOnly, OneCharacter, Text };

MonoDomain* AttachDomain() {
    MonoDomain* current = mono_domain_get();
    return current != nullptr ? current : mono_get_root_domain();
}

// The protected type `name` of the calling thread's script domain.
MonoClass* ProtectedClass(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::pair<MonoDomain*, std::string>, MonoClass*> found;
    MonoDomain* domain = mono_domain_get();
    std::lock_guard lock(mutex);
    auto key = std::pair(domain, name);
    if (auto it = found.find(key); it != found.end()) return it->second;
    script::Domain* script = script::Domain::Current();
    auto type = script ? script->FindType(name) : std::nullopt;
    if (!type) throw std::runtime_error("no script domain with " + name + " on this thread");
    found.emplace(key, type->Native());
    return type->Native();
}

// The value's invariant text (a protected value's plain value's), as a JSON
// string; a protected string holding null as null.
script::JsonExporter TextExporter(MonoClass* (*plainClass)()) {
    return [plainClass](const std::any& value, script::JsonWriter& writer) {
        script::ThreadAttachment attachment(AttachDomain());
        MonoObject* plain = nullptr;
        if (const float* single = std::any_cast<float>(&value)) {
            float copy = *single;
            plain = mono_value_box(mono_domain_get(), mono_get_single_class(), &copy);
        } else if (const auto* object = std::any_cast<script::ScriptObject>(&value)) {
            if (MonoObject* managed = object->Get()) {
                plain = PlainText::Unprotect(mono_object_get_class(managed), plainClass(), managed);
            }
        } else {
            throw std::invalid_argument("not a value of this type");
        }
        std::optional<std::string> text = PlainText::InvariantText(plain);
        if (text) {
            writer.Write(*text);
        } else {
            writer.WriteNull();
        }
    };
}

script::JsonImporter TextImporter(std::string typeKey, MonoClass* (*plainClass)(), TextRule rule) {
    return [typeKey = std::move(typeKey), plainClass, rule](const script::Json& json) -> std::any {
        const std::string& text = script::detail::ReadString(json);
        script::ThreadAttachment attachment(AttachDomain());
        MonoClass* plain = plainClass();
        if (rule == TextRule::Number) {
            // Only the plain float: its text must be a number.
            MonoObject* parsed = PlainText::Parse(plain, text);
            return *static_cast<float*>(mono_object_unbox(parsed));
        }
        MonoClass* target = ProtectedClass(typeKey);
        MonoObject* made = nullptr;
        switch (rule) {
            case TextRule::ParseOrZero: {
                MonoObject* parsed = PlainText::TryParse(plain, text);
                if (parsed == nullptr) parsed = mono_object_new(mono_domain_get(), plain);  // zero
                made = PlainText::Protect(target, plain, mono_object_unbox(parsed));
                break;
            }
            case TextRule::TrueOnly: {
                MonoBoolean value = text == "True" ? 1 : 0;
                made = PlainText::Protect(target, plain, &value);
                break;
            }
            case TextRule::OneCharacter: {
                uint16_t character = 0;
                if (PlainText::Utf16Length(text, &character) != 1) character = 0;
                made = PlainText::Protect(target, plain, &character);
                break;
            }
            case TextRule::Text:
                made = PlainText::Protect(target, plain, script::detail::NewString(mono_domain_get(), text));
                break;
            case TextRule::Number:
                break;
        }
        return script::ScriptObject::Wrap(made);
    };
}

// A JSON number read as its text would be.
script::JsonImporter NumberImporter(script::JsonImporter fromText) {
    return [fromText = std::move(fromText)](const script::Json& json) -> std::any {
        return fromText(script::Json(json.dump()));
    };
}

MonoClass* DecimalClass() {
    return mono_class_from_name(mono_get_corlib(), "System", "Decimal");
}

}  // namespace

const std::vector<RegisterJsonHelper::Registration>& RegisterJsonHelper::Registrations() {
    static const std::vector<Registration> table = [] {
        struct Row {
            const char* key;
            MonoClass* (*plain)();
            TextRule rule;
        };
        const Row rows[] = {
            {"float", &mono_get_single_class, TextRule::Number},
            {"Rovane.Core.RInt", &mono_get_int32_class, TextRule::ParseOrZero},
            {"Rovane.Core.RBool", &mono_get_boolean_class, TextRule::TrueOnly},
            {"Rovane.Core.RByte", &mono_get_byte_class, TextRule::ParseOrZero},
            {"Rovane.Core.RLong", &mono_get_int64_class, TextRule::ParseOrZero},
            {"Rovane.Core.RSByte", &mono_get_sbyte_class, TextRule::ParseOrZero},
            {"Rovane.Core.RShort", &mono_get_int16_class, TextRule::ParseOrZero},
            {"Rovane.Core.RUInt", &mono_get_uint32_class, TextRule::ParseOrZero},
            {"Rovane.Core.RULong", &mono_get_uint64_class, TextRule::ParseOrZero},
            {"Rovane.Core.RUShort", &mono_get_uint16_class, TextRule::ParseOrZero},
            {"Rovane.Core.RChar", &mono_get_char_class, TextRule::OneCharacter},
            {"Rovane.Core.RString", &mono_get_string_class, TextRule::Text},
            {"Rovane.Core.RFloat", &mono_get_single_class, TextRule::ParseOrZero},
            {"Rovane.Core.RDecimal", &DecimalClass, TextRule::ParseOrZero},
            {"Rovane.Core.RDouble", &mono_get_double_class, TextRule::ParseOrZero},
        };
        std::vector<Registration> made;
        for (const Row& row : rows) {
            script::JsonImporter importer = TextImporter(row.key, row.plain, row.rule);
            // The protected numbers also read JSON numbers (the plain float reads them itself).
            script::JsonImporter numbers =
                row.rule == TextRule::ParseOrZero ? NumberImporter(importer) : nullptr;
            made.push_back({row.key, TextExporter(row.plain), std::move(importer), std::move(numbers)});
        }
        return made;
    }();
    return table;
}

void RegisterJsonHelper::RegisterWith(script::JsonMapper& mapper) {
    for (const Registration& registration : Registrations()) {
        mapper.RegisterExporter(registration.typeKey, registration.exporter);
        mapper.RegisterImporter(script::JsonSourceKind::String, registration.typeKey, registration.importer);
        if (registration.numberImporter) {
            mapper.RegisterImporter(script::JsonSourceKind::Integer, registration.typeKey,
                                    registration.numberImporter);
            mapper.RegisterImporter(script::JsonSourceKind::Float, registration.typeKey,
                                    registration.numberImporter);
        }
    }
}

void RegisterJsonHelper::Register(script::Domain& appdomain) {
    (void)appdomain;  // the mapper's registrations are global
    RegisterWith(script::JsonMapper::Global());
}

}  // namespace rovane::script
