// A small protocol-buffers serialiser. Messages are described by ProtoType
// (registered by full name, looked up by name or by native type); objects travel
// as ProtoHandle. Two hook slots let the script runtime take part:
//   - the instance-creation hook makes an object from a type's full name (tried
//     before the type's own factory; a null handle means "not mine");
//   - the real-type hook tells an object's actual type (a script instance's
//     script type rather than its native carrier; null means "use the handle's").
// Fields: proto3 style (default scalars are not written; message fields are
// written when present; repeated scalars are written packed and read either way).
// Fields the type does not describe, or that arrive with another wire type, are
// kept in the object's extension store when it has one and written back after
// the known fields; otherwise they are skipped. Malformed input throws
// ProtoException.
//
// Default() is the process-wide serialiser whose hooks the script runtime set-up
// fills. Registration and hook changes take an exclusive lock; serialising takes
// none while it runs fields, so any thread may serialise.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "script/serialization/proto_handle.h"
#include "script/serialization/proto_type.h"

namespace rovane::script {

class ProtoSerializer {
  public:
    using CreateInstanceHook = std::function<ProtoHandle(std::string_view typeName)>;
    using RealTypeHook = std::function<ProtoTypePtr(const ProtoHandle& object)>;

    ProtoSerializer() = default;
    ProtoSerializer(const ProtoSerializer&) = delete;
    ProtoSerializer& operator=(const ProtoSerializer&) = delete;

    static ProtoSerializer& Default();

    void SetCreateInstanceHook(CreateInstanceHook hook);
    void SetRealTypeHook(RealTypeHook hook);
    CreateInstanceHook GetCreateInstanceHook() const;
    RealTypeHook GetRealTypeHook() const;

    // Registers or replaces (same full name: last wins) a type.
    void RegisterType(ProtoTypePtr type);
    ProtoTypePtr FindType(std::string_view fullName) const;
    ProtoTypePtr FindType(std::type_index nativeType) const;

    // The creation hook's object, else the type's factory; throws when neither makes one.
    ProtoHandle CreateInstance(std::string_view typeName) const;
    // The real-type hook's answer, else the handle's own type.
    ProtoTypePtr RealTypeOf(const ProtoHandle& object) const;

    std::string Serialize(const ProtoHandle& object) const;
    // A new object of the named type read from `bytes`.
    ProtoHandle Deserialize(std::string_view typeName, std::string_view bytes) const;
    // Reads `bytes` into an existing object (scalars replaced, repeated fields appended).
    void Merge(const ProtoHandle& object, std::string_view bytes) const;

    template <typename T>
    std::string Serialize(const T& object) const {
        return Serialize(ProtoHandle::Borrow(const_cast<T*>(&object), RequireType(typeid(T))));
    }
    template <typename T>
    T Deserialize(std::string_view bytes) const {
        T object{};
        Merge(ProtoHandle::Borrow(&object, RequireType(typeid(T))), bytes);
        return object;
    }
    // A handle owning `object`, typed by its registered native type.
    template <typename T>
    ProtoHandle HandleOf(std::shared_ptr<T> object) const {
        if (!object) return ProtoHandle();
        if constexpr (std::is_polymorphic_v<T>) {
            // The most-derived object's address, since its type describes that object.
            const std::type_info& dynamic = typeid(*object);
            void* address = dynamic_cast<void*>(object.get());
            return ProtoHandle(std::shared_ptr<void>(std::move(object), address), RequireType(dynamic));
        } else {
            return ProtoHandle(std::move(object), RequireType(typeid(T)));
        }
    }

    // The message body of `object` (no tag, no length) into `out`; for field writers.
    void WriteBody(const ProtoHandle& object, ProtoWriter& out) const;
    // Reads a message body from `in` to its end into `object`; for field readers.
    void ReadBody(const ProtoHandle& object, ProtoReader& in) const;

    // One length-delimited message field: tag, length, body. Absent objects write nothing.
    void WriteMessageField(uint32_t number, const ProtoHandle& object, ProtoWriter& out) const;
    // The payload of a message field whose tag was just read, into `object`.
    void ReadMessageField(const ProtoHandle& object, ProtoReader& in) const;

    // The registered type of a native type; throws ProtoException when there is none.
    ProtoTypePtr RequireType(const std::type_info& nativeType) const;

  private:
    mutable std::shared_mutex _mutex;
    std::map<std::string, ProtoTypePtr, std::less<>> _byName;
    std::unordered_map<std::type_index, ProtoTypePtr> _byNative;
    CreateInstanceHook _createInstance;
    RealTypeHook _realType;
};

}  // namespace rovane::script
