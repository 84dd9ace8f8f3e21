/*
 * Turns objects into protocol-buffers bytes and back, driven by registered field descriptions.
 * Serialize runs WriteBody and Merge runs ReadBody; these call the fields' own functions, and
 * message fields come back in through WriteMessageField or ReadMessageField, so nesting is plain
 * recursion. The lock covers only the two registries and the hooks, and is released before a hook,
 * factory or field function runs.
 */
#include "script/serialization/proto_serializer.h"

#include <algorithm>
#include <mutex>

#include "base/format.h"
#include "script/serialization/native_type_name.h"

namespace rovane::script {

// Needs the fields sorted by number, which RegisterType sees to. With fields 1, 3 and 7, a search
// for 4 stops at 7, fails the equality test and gives null.
const ProtoField* ProtoType::FindField(uint32_t number) const {
    auto it =
        std::lower_bound(fields.begin(), fields.end(), number,
                         [](const ProtoField& field, uint32_t wanted) { return field.number < wanted; });
    return it != fields.end() && it->number == number ? &*it : nullptr;
}

ProtoSerializer& ProtoSerializer::Default() {
    static ProtoSerializer serializer;
    return serializer;
}

void ProtoSerializer::SetCreateInstanceHook(CreateInstanceHook hook) {
    std::unique_lock lock(_mutex);
    _createInstance = std::move(hook);
}

void ProtoSerializer::SetRealTypeHook(RealTypeHook hook) {
    std::unique_lock lock(_mutex);
    _realType = std::move(hook);
}

// Returns a copy so that the caller can run the hook with no lock held; the hook may then call
// back into the serializer without deadlock.
ProtoSerializer::CreateInstanceHook ProtoSerializer::GetCreateInstanceHook() const {
    std::shared_lock lock(_mutex);
    return _createInstance;
}

ProtoSerializer::RealTypeHook ProtoSerializer::GetRealTypeHook() const {
    std::shared_lock lock(_mutex);
    return _realType;
}

void ProtoSerializer::RegisterType(ProtoTypePtr type) {
    if (!type || type->fullName.empty()) throw ProtoException("a message type needs a full name");
    // Fields sorted and unique by number, so that look-ups can bisect.
    auto sorted = std::make_shared<ProtoType>(*type);
    // Sorting puts equal numbers side by side, so the loop below need only compare neighbours.
    std::stable_sort(sorted->fields.begin(), sorted->fields.end(),
                     [](const ProtoField& a, const ProtoField& b) { return a.number < b.number; });
    // The checks run on the private copy before the lock is taken, so a description that throws
    // leaves the registries as they were.
    for (size_t i = 0; i < sorted->fields.size(); ++i) {
        const auto& field = sorted->fields[i];
        if (field.number == 0 || field.number > MAX_FIELD_NUMBER) {
            throw ProtoException(base::Format("{0}: field number {1} is outside 1..{2}", sorted->fullName,
                                              field.number, MAX_FIELD_NUMBER));
        }
        if (i > 0 && sorted->fields[i - 1].number == field.number) {
            throw ProtoException(
                base::Format("{0}: field number {1} is used twice", sorted->fullName, field.number));
        }
        if (!field.write || !field.read) {
            throw ProtoException(
                base::Format("{0}: field {1} cannot be written or read", sorted->fullName, field.number));
        }
    }
    ProtoTypePtr shared = sorted;
    std::unique_lock lock(_mutex);
    // A type whose nativeType is void is found by name only. Pointers handed out earlier stay
    // usable after their entry is replaced.
    if (shared->nativeType != std::type_index(typeid(void))) _byNative[shared->nativeType] = shared;
    _byName[shared->fullName] = std::move(shared);
}

ProtoTypePtr ProtoSerializer::FindType(std::string_view fullName) const {
    std::shared_lock lock(_mutex);
    auto it = _byName.find(fullName);
    return it == _byName.end() ? nullptr : it->second;
}

ProtoTypePtr ProtoSerializer::FindType(std::type_index nativeType) const {
    std::shared_lock lock(_mutex);
    auto it = _byNative.find(nativeType);
    return it == _byNative.end() ? nullptr : it->second;
}

ProtoTypePtr ProtoSerializer::RequireType(const std::type_info& nativeType) const {
    if (auto type = FindType(std::type_index(nativeType))) return type;
    throw ProtoException("no message type registered for " + NativeTypeName(nativeType));
}

ProtoHandle ProtoSerializer::CreateInstance(std::string_view typeName) const {
    if (auto hook = GetCreateInstanceHook()) {
        if (ProtoHandle made = hook(typeName)) return made;
    }
    auto type = FindType(typeName);
    if (!type) throw ProtoException("unknown message type " + std::string(typeName));
    if (!type->create) throw ProtoException("no way to create an instance of " + std::string(typeName));
    ProtoHandle made = type->create();
    if (!made) throw ProtoException("creating an instance of " + std::string(typeName) + " yielded none");
    return made;
}

ProtoTypePtr ProtoSerializer::RealTypeOf(const ProtoHandle& object) const {
    if (auto hook = GetRealTypeHook()) {
        if (auto type = hook(object)) return type;
    }
    return object.Type();
}

void ProtoSerializer::WriteBody(const ProtoHandle& object, ProtoWriter& out) const {
    // The field functions of this type get the raw object address, so a hook's answer must
    // describe the object at that address.
    auto type = RealTypeOf(object);
    if (!type) throw ProtoException("the object has no message type");
    for (const auto& field : type->fields) field.write(object.Object(), out, *this);
    if (type->extensible) {
        if (std::shared_ptr<IExtensible> extensible = type->extensible(object.Object())) {
            if (IExtension* extension = extensible->GetExtensionObject(false))
                out.WriteRaw(extension->Fields());
        }
    }
}

namespace {

// A packable repeated field is taken in both forms, an Int32 one as separate varints or as one
// length-delimited run. A known number with any other wire type is treated as unknown.
bool Accepts(const ProtoField& field, WireType wireType) {
    if (wireType == WireTypeOf(field.kind)) return true;
    return field.repeated && IsPackable(field.kind) && wireType == WireType::LengthDelimited;
}

}  // namespace

void ProtoSerializer::ReadBody(const ProtoHandle& object, ProtoReader& in) const {
    auto type = RealTypeOf(object);
    if (!type) throw ProtoException("the object has no message type");
    // The holder stays alive while its store is filled (a script message's adaptor).
    std::shared_ptr<IExtensible> extensible;
    IExtension* extension = nullptr;
    bool extensionLooked = false;
    while (true) {
        // Noted before the tag is read, so that SkipField can return the tag's bytes along with
        // the payload.
        size_t tagStart = in.Position();
        auto tag = in.ReadTag();
        if (!tag) break;
        const ProtoField* field = type->FindField(tag->fieldNumber);
        if (field && Accepts(*field, tag->wireType)) {
            field->read(object.Object(), in, tag->wireType, *this);
            continue;
        }
        std::string_view whole = in.SkipField(*tag, tagStart);
        // The store is looked up once, at the first unknown field, so it is not requested for
        // input without one. If there is none, the skipped bytes are dropped.
        if (!extensionLooked) {
            extensionLooked = true;
            extensible = type->extensible ? type->extensible(object.Object()) : nullptr;
            extension = extensible ? extensible->GetExtensionObject(true) : nullptr;
        }
        if (extension) extension->AppendField(whole);
    }
}

void ProtoSerializer::WriteMessageField(uint32_t number, const ProtoHandle& object, ProtoWriter& out) const {
    if (!object) return;
    // The length precedes the body but is known only once the body is written, hence the separate
    // writer.
    ProtoWriter body = out.Nested();
    WriteBody(object, body);
    out.WriteTag(number, WireType::LengthDelimited);
    out.WriteLengthDelimited(body.Bytes());
}

void ProtoSerializer::ReadMessageField(const ProtoHandle& object, ProtoReader& in) const {
    // Moves the outer reader past the whole field first; the nested one sees only the payload and
    // cannot run on into the next field.
    std::string_view payload = in.ReadLengthDelimited();
    ProtoReader body = in.Nested(payload);
    ReadBody(object, body);
}

std::string ProtoSerializer::Serialize(const ProtoHandle& object) const {
    if (!object) throw ProtoException("nothing to serialise");
    ProtoWriter out;
    WriteBody(object, out);
    return out.Take();
}

ProtoHandle ProtoSerializer::Deserialize(std::string_view typeName, std::string_view bytes) const {
    ProtoHandle object = CreateInstance(typeName);
    Merge(object, bytes);
    return object;
}

// When malformed input throws part-way, the fields already read keep their new values.
void ProtoSerializer::Merge(const ProtoHandle& object, std::string_view bytes) const {
    if (!object) throw ProtoException("nothing to read into");
    ProtoReader in(bytes);
    ReadBody(object, in);
}

}  // namespace rovane::script
