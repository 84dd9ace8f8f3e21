// Describes a native message type once, by field number and member pointer:
//   ProtoRecord<Hero>("Game.Hero").Field(1, "id", &Hero::id)
//       .Field(2, "hp", &Hero::hp, ProtoKind::SInt32).Field(3, "pet", &Hero::pet).Register(serializer);
// Member types and the kinds they take (deduced unless given):
//   bool -> Bool; enums -> Enum; signed integers -> Int32/Int64 (or SInt*, SFixed*);
//   unsigned -> UInt32/UInt64 (or Fixed*); float, double; std::string -> String;
//   std::vector<uint8_t> -> Bytes; a registered record R by value, std::shared_ptr<R>
//   or ProtoHandle (with its declared type name) -> Message; std::vector of any of
//   these -> a repeated field. A record deriving from IExtensible keeps unknown fields.
// Build on one thread; the registered ProtoType is immutable.
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "script/serialization/proto_handle.h"
#include "script/serialization/proto_serializer.h"

namespace rovane::script {

namespace proto_detail {

template <typename T>
struct VectorOf : std::false_type {};
template <typename E, typename A>
struct VectorOf<std::vector<E, A>> : std::true_type {
    using Element = E;
};
// The element type of a repeated member (bytes stay whole), else the member type.
template <typename F>
struct FieldValue {
    using Type = F;
};
template <typename E, typename A>
struct FieldValue<std::vector<E, A>> {
    using Type = E;
};
// Beats the partial specialisation above, so DefaultKind sees the whole vector and picks Bytes
// rather than the UInt32 of a lone uint8_t.
template <>
struct FieldValue<std::vector<uint8_t>> {
    using Type = std::vector<uint8_t>;
};
template <typename T>
struct SharedOf : std::false_type {};
template <typename E>
struct SharedOf<std::shared_ptr<E>> : std::true_type {
    using Element = E;
};

template <typename V>
concept Numeric = (std::is_arithmetic_v<V> || std::is_enum_v<V>);
template <typename V>
concept Text = std::same_as<V, std::string> || std::same_as<V, std::vector<uint8_t>>;
template <typename V>
concept Scalar = Numeric<V> || Text<V>;
// A class held by value as a nested record. Only its shape is checked at compile time; whether it
// is registered shows when RequireType runs during a write or read. ProtoHandle is left out
// because its type name has to be declared through Message().
template <typename V>
concept NativeMessage = std::is_class_v<V> && !Scalar<V> && !VectorOf<V>::value && !SharedOf<V>::value &&
                        !std::same_as<V, ProtoHandle>;

// The order of the tests matters: bool is also an unsigned integral type, so it comes before the
// integer branches, and float comes before the general floating-point one. Size picks the integer
// kind, so int16_t gives Int32 and uint64_t gives UInt64. Whatever is left over becomes Message,
// and the binding code accepts or refuses it.
template <typename V>
constexpr ProtoKind DefaultKind() {
    if constexpr (std::same_as<V, bool>)
        return ProtoKind::Bool;
    else if constexpr (std::is_enum_v<V>)
        return ProtoKind::Enum;
    else if constexpr (std::same_as<V, float>)
        return ProtoKind::Float;
    else if constexpr (std::floating_point<V>)
        return ProtoKind::Double;
    else if constexpr (std::same_as<V, std::string>)
        return ProtoKind::String;
    else if constexpr (std::same_as<V, std::vector<uint8_t>>)
        return ProtoKind::Bytes;
    else if constexpr (std::signed_integral<V>)
        return sizeof(V) <= 4 ? ProtoKind::Int32 : ProtoKind::Int64;
    else if constexpr (std::unsigned_integral<V>)
        return sizeof(V) <= 4 ? ProtoKind::UInt32 : ProtoKind::UInt64;
    else
        return ProtoKind::Message;
}

// Compares families, not widths, so a double member may travel as Float and lose precision on the
// way.
template <typename V>
bool KindFits(ProtoKind kind) {
    if constexpr (Text<V>)
        return kind == ProtoKind::String || kind == ProtoKind::Bytes;
    else if constexpr (std::floating_point<V>)
        return kind == ProtoKind::Float || kind == ProtoKind::Double;
    else if constexpr (Numeric<V>)
        return IsPackable(kind) && kind != ProtoKind::Float && kind != ProtoKind::Double;
    else
        return kind == ProtoKind::Message;
}

// One scalar value without its tag.
template <typename V>
void WriteScalar(ProtoKind kind, const V& value, ProtoWriter& out) {
    if constexpr (Text<V>) {
        out.WriteLengthDelimited(std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
    } else if constexpr (std::floating_point<V>) {
        if (kind == ProtoKind::Float)
            out.WriteFloat(static_cast<float>(value));
        else
            out.WriteDouble(static_cast<double>(value));
    } else {
        using Wide = std::conditional_t<std::is_enum_v<V>, int64_t,
                                        std::conditional_t<std::is_signed_v<V>, int64_t, uint64_t>>;
        // Widening by the member's own signedness keeps the sign: an int8_t of -1 becomes 64 one
        // bits and, as Int32, a ten-byte varint, while a uint8_t of 255 stays 255.
        Wide wide = static_cast<Wide>(value);
        switch (kind) {
            case ProtoKind::SInt32:
            case ProtoKind::SInt64:
                out.WriteZigZag(static_cast<int64_t>(wide));
                break;
            case ProtoKind::Fixed32:
            case ProtoKind::SFixed32:
                // Keeps the low 32 bits, which for a negative number are its two's-complement
                // form: -2 goes out as 0xFFFFFFFE.
                out.WriteFixed32(static_cast<uint32_t>(wide));
                break;
            case ProtoKind::Fixed64:
            case ProtoKind::SFixed64:
                out.WriteFixed64(static_cast<uint64_t>(wide));
                break;
            case ProtoKind::Bool:
                out.WriteVarint(wide != 0 ? 1 : 0);
                break;
            // int32 and enum values are sign-extended to 64 bits, as the format asks.
            default:
                out.WriteVarint(static_cast<uint64_t>(wide));
                break;
        }
    }
}

// Mirrors WriteScalar and needs the kind the value was written with, since for numbers the kind
// decides how the bytes are taken. Integer kinds other than Bool are gathered as 64 raw bits and
// converted to the member type once, at the end.
template <typename V>
V ReadScalar(ProtoKind kind, ProtoReader& in) {
    if constexpr (std::same_as<V, std::string>) {
        return std::string(in.ReadLengthDelimited());
    } else if constexpr (std::same_as<V, std::vector<uint8_t>>) {
        auto bytes = in.ReadLengthDelimited();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    } else if constexpr (std::floating_point<V>) {
        return kind == ProtoKind::Float ? static_cast<V>(in.ReadFloat()) : static_cast<V>(in.ReadDouble());
    } else {
        uint64_t raw = 0;
        switch (kind) {
            case ProtoKind::SInt32:
            case ProtoKind::SInt64:
                raw = static_cast<uint64_t>(in.ReadZigZag());
                break;
            case ProtoKind::Fixed32:
            case ProtoKind::SFixed32: {
                uint32_t bits = in.ReadFixed32();
                // SFixed32 is sign-extended by way of int32_t: 0xFFFFFFFE becomes -2 in an int64_t
                // member, where plain widening would give 4294967294.
                raw = kind == ProtoKind::SFixed32
                          ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(bits)))
                          : bits;
                break;
            }
            case ProtoKind::Fixed64:
            case ProtoKind::SFixed64:
                raw = in.ReadFixed64();
                break;
            case ProtoKind::Bool:
                return static_cast<V>(in.ReadVarint() != 0);
            default:
                raw = in.ReadVarint();
                break;
        }
        // Enums take the low 32 bits as a signed number, so the ten-byte varint written for -1
        // comes back as -1. Narrow integers wrap: 300 read into a uint8_t gives 44.
        if constexpr (std::same_as<V, bool>)
            return raw != 0;
        else if constexpr (std::is_enum_v<V>)
            return static_cast<V>(static_cast<int32_t>(raw));
        else
            return static_cast<V>(raw);  // narrower kinds keep their low bits, as the format does
    }
}

// Decides whether a singular scalar is left out on write. The reading side gets no sign of an
// omitted field, so a Merge keeps the target's old value: a 0 in the source does not reset a 5
// already there.
template <typename V>
bool IsDefault(const V& value) {
    if constexpr (Text<V>)
        return value.empty();
    else
        return value == V{};
}

}  // namespace proto_detail

// Builds a ProtoType whose read and write functions hold a member pointer and receive the object
// as void*. They cast straight to T, so the address they are given must be that of a T. Fields are
// appended in call order with no check on their numbers; RegisterType sorts them and rejects bad
// or duplicate ones.
template <typename T>
class ProtoRecord {
  public:
    static_assert(std::is_default_constructible_v<T>, "message records are default-constructible");

    explicit ProtoRecord(std::string fullName) {
        _type.fullName = std::move(fullName);
        _type.nativeType = typeid(T);
        if constexpr (std::is_base_of_v<IExtensible, T>) {
            // The pointer aliases the object with an empty owner, so it keeps nothing alive and
            // the object must outlast its use. Casting to T* first lets the conversion to
            // IExtensible* adjust the address when that base is not at offset zero.
            _type.extensible = [](void* object) {
                return std::shared_ptr<IExtensible>(std::shared_ptr<void>(), static_cast<T*>(object));
            };
        }
    }

    template <typename F>
    ProtoRecord& Field(uint32_t number, std::string name, F T::*member) {
        using V = typename script::proto_detail::FieldValue<F>::Type;
        // FieldValue strips the vector, so a std::vector<int32_t> member gets its element's kind,
        // Int32.
        return Field(number, std::move(name), member, script::proto_detail::DefaultKind<V>());
    }

    template <typename F>
    ProtoRecord& Field(uint32_t number, std::string name, F T::*member, ProtoKind kind) {
        ProtoField field;
        field.number = number;
        field.name = std::move(name);
        field.kind = kind;
        // Scalar is tested first because std::vector<uint8_t> also satisfies VectorOf and would
        // otherwise be bound as a repeated number.
        if constexpr (script::proto_detail::Scalar<F>) {
            Check<F>(field);
            field.write = [member, kind, number](const void* object, ProtoWriter& out,
                                                 const ProtoSerializer&) {
                const F& value = static_cast<const T*>(object)->*member;
                if (script::proto_detail::IsDefault(value)) return;
                out.WriteTag(number, WireTypeOf(kind));
                script::proto_detail::WriteScalar(kind, value, out);
            };
            field.read = [member, kind](void* object, ProtoReader& in, WireType, const ProtoSerializer&) {
                // Assigns rather than merges, so when a field occurs twice the last value stays.
                static_cast<T*>(object)->*member = script::proto_detail::ReadScalar<F>(kind, in);
            };
        } else if constexpr (script::proto_detail::VectorOf<F>::value) {
            using E = typename script::proto_detail::VectorOf<F>::Element;
            field.repeated = true;
            if constexpr (script::proto_detail::Scalar<E>) {
                Check<E>(field);
                BindRepeatedScalar<E>(field, member);
            } else {
                BindRepeatedMessage<E>(field, member);
            }
        } else {
            BindMessage<F>(field, member);
        }
        _type.fields.push_back(std::move(field));
        return *this;
    }

    // A message field held as a handle, of the declared type `messageType`.
    ProtoRecord& Message(uint32_t number, std::string name, ProtoHandle T::*member, std::string messageType) {
        ProtoField field;
        field.number = number;
        field.name = std::move(name);
        field.kind = ProtoKind::Message;
        field.messageType = std::move(messageType);
        field.write = [member, number](const void* object, ProtoWriter& out,
                                       const ProtoSerializer& serializer) {
            serializer.WriteMessageField(number, static_cast<const T*>(object)->*member, out);
        };
        field.read = [member, typeName = field.messageType](void* object, ProtoReader& in, WireType,
                                                            const ProtoSerializer& serializer) {
            ProtoHandle& handle = static_cast<T*>(object)->*member;
            // An object already present is reused, so a second occurrence of the field, or a
            // Merge, reads into it instead of replacing it.
            if (!handle) handle = serializer.CreateInstance(typeName);
            serializer.ReadMessageField(handle, in);
        };
        _type.fields.push_back(std::move(field));
        return *this;
    }

    const ProtoType& Description() const { return _type; }

    // Registers the type; instances its factory makes carry the type registered for T.
    void Register(ProtoSerializer& serializer) const {
        // Copies the description, so this builder stays unchanged and can register with another
        // serializer, each copy having a factory of its own.
        auto type = std::make_shared<ProtoType>(_type);
        // Holds the serializer by reference, so the factory must not run after the serializer is
        // gone. The type is looked up on each call because it is not registered yet at this point,
        // and a factory that owned its own type would form a reference cycle.
        type->create = [&serializer] {
            return ProtoHandle(std::make_shared<T>(), serializer.RequireType(typeid(T)));
        };
        serializer.RegisterType(std::move(type));
    }

  private:
    // Called while the record is being built, so a mismatch such as a std::string member with
    // ProtoKind::Int32 throws from Field, before any data is handled.
    template <typename V>
    void Check(const ProtoField& field) const {
        if (!script::proto_detail::KindFits<V>(field.kind)) {
            throw ProtoException(_type.fullName + "." + field.name +
                                 ": the member type cannot travel as that kind");
        }
    }

    template <typename E>
    void BindRepeatedScalar(ProtoField& field, std::vector<E> T::*member) {
        ProtoKind kind = field.kind;
        uint32_t number = field.number;
        field.write = [member, kind, number](const void* object, ProtoWriter& out, const ProtoSerializer&) {
            const auto& values = static_cast<const T*>(object)->*member;
            if (values.empty()) return;
            // The packed run needs a writer of its own because its byte length goes first. Int32
            // values 1 and 300 in field 4 give the hex bytes 22 03 01 AC 02: tag, length 3, then
            // the two varints.
            if (IsPackable(kind)) {
                ProtoWriter packed;
                for (const auto& value : values) script::proto_detail::WriteScalar<E>(kind, value, packed);
                out.WriteTag(number, WireType::LengthDelimited);
                out.WriteLengthDelimited(packed.Bytes());
            } else {
                // These elements are length-delimited themselves, so each takes its own tag. There
                // is no default check, which lets an empty string keep its place in the list.
                for (const auto& value : values) {
                    out.WriteTag(number, WireType::LengthDelimited);
                    script::proto_detail::WriteScalar<E>(kind, value, out);
                }
            }
        };
        field.read = [member, kind](void* object, ProtoReader& in, WireType wireType,
                                    const ProtoSerializer&) {
            auto& values = static_cast<T*>(object)->*member;
            // For a packable kind, a length-delimited payload is a run of values; otherwise there
            // is one value. Both append, so runs and single values under one number add up in
            // input order.
            if (IsPackable(kind) && wireType == WireType::LengthDelimited) {
                // The depth is passed on unchanged, since a packed run is not a nested message.
                ProtoReader packed(in.ReadLengthDelimited(), in.Depth());
                while (!packed.AtEnd()) values.push_back(script::proto_detail::ReadScalar<E>(kind, packed));
            } else {
                values.push_back(script::proto_detail::ReadScalar<E>(kind, in));
            }
        };
    }

    // Borrows the member in place, so the handle is good only while the object lives. Writing and
    // reading share this function, hence the const_cast; code on the write path must leave the
    // object unchanged.
    template <typename R>
    static ProtoHandle HandleOn(const ProtoSerializer& serializer, const R& value) {
        return ProtoHandle::Borrow(const_cast<R*>(&value), serializer.RequireType(typeid(R)));
    }

    template <typename R>
    static std::shared_ptr<R> Create(const ProtoSerializer& serializer) {
        // Goes by the registered full name so that the creation hook gets its turn. The temporary
        // type pointer lives until the call returns, which keeps the name valid for it.
        ProtoHandle made = serializer.CreateInstance(serializer.RequireType(typeid(R))->fullName);
        auto typed = made.AsShared<R>();
        if (!typed)
            throw ProtoException("the object created for " + made.Type()->fullName + " is of another type");
        return typed;
    }

    template <typename F>
    void BindMessage(ProtoField& field, F T::*member) {
        uint32_t number = field.number;
        if constexpr (script::proto_detail::SharedOf<F>::value) {
            using R = typename script::proto_detail::SharedOf<F>::Element;
            field.write = [member, number](const void* object, ProtoWriter& out,
                                           const ProtoSerializer& serializer) {
                const auto& pointer = static_cast<const T*>(object)->*member;
                // HandleOf goes by the pointee's dynamic type when R is polymorphic, so a derived
                // class must be registered itself, and its own description is the one written.
                if (pointer) serializer.WriteMessageField(number, serializer.HandleOf(pointer), out);
            };
            field.read = [member](void* object, ProtoReader& in, WireType,
                                  const ProtoSerializer& serializer) {
                auto& pointer = static_cast<T*>(object)->*member;
                // An existing pointee is filled in place, so anyone else sharing it sees the
                // change.
                if (!pointer) pointer = Create<R>(serializer);
                serializer.ReadMessageField(serializer.HandleOf(pointer), in);
            };
        } else {
            static_assert(script::proto_detail::NativeMessage<F>,
                          "this member type has no protocol-buffers form");
            field.write = [member, number](const void* object, ProtoWriter& out,
                                           const ProtoSerializer& serializer) {
                // A member held by value has no absent state, so it is written even when it has no
                // content, as a tag and a zero length.
                serializer.WriteMessageField(
                    number, HandleOn(serializer, static_cast<const T*>(object)->*member), out);
            };
            field.read = [member](void* object, ProtoReader& in, WireType,
                                  const ProtoSerializer& serializer) {
                serializer.ReadMessageField(HandleOn(serializer, static_cast<T*>(object)->*member), in);
            };
        }
    }

    template <typename E>
    void BindRepeatedMessage(ProtoField& field, std::vector<E> T::*member) {
        uint32_t number = field.number;
        field.kind = ProtoKind::Message;
        field.write = [member, number](const void* object, ProtoWriter& out,
                                       const ProtoSerializer& serializer) {
            for (const auto& element : static_cast<const T*>(object)->*member) {
                if constexpr (script::proto_detail::SharedOf<E>::value) {
                    // A null element still takes its place, as an empty message.
                    if (element)
                        serializer.WriteMessageField(number, serializer.HandleOf(element), out);
                    else {
                        // Takes two bytes for field numbers up to 15. It reads back as a newly
                        // created object, not as null.
                        out.WriteTag(number, WireType::LengthDelimited);
                        out.WriteLengthDelimited({});
                    }
                } else {
                    serializer.WriteMessageField(number, HandleOn(serializer, element), out);
                }
            }
        };
        field.read = [member](void* object, ProtoReader& in, WireType, const ProtoSerializer& serializer) {
            auto& elements = static_cast<T*>(object)->*member;
            if constexpr (script::proto_detail::SharedOf<E>::value) {
                using R = typename script::proto_detail::SharedOf<E>::Element;
                // Filled before it is appended, so input that throws leaves no half-read element
                // in the list.
                auto made = Create<R>(serializer);
                serializer.ReadMessageField(serializer.HandleOf(made), in);
                elements.push_back(std::move(made));
            } else {
                static_assert(script::proto_detail::NativeMessage<E>,
                              "this element type has no protocol-buffers form");
                // Made directly rather than through CreateInstance, so the creation hook has no
                // say over elements held by value. The handle borrows this local, so reading must
                // finish before the move.
                E element{};
                serializer.ReadMessageField(HandleOn(serializer, element), in);
                elements.push_back(std::move(element));
            }
        };
    }

    ProtoType _type;
};

}  // namespace rovane::script
