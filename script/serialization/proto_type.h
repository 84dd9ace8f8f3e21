// What the serialiser knows of one message type: its full name, its fields by
// number (each with functions that write and read it on an untyped object
// pointer, so native records and script types are served alike), how to make an
// instance, and where an instance keeps its unknown fields. ProtoRecord builds
// these for native records; the script runtime can build them for script types.
// Immutable once registered; shared between threads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "script/serialization/iextensible.h"
#include "script/serialization/proto_reader.h"
#include "script/serialization/proto_wire.h"
#include "script/serialization/proto_writer.h"

namespace rovane::script {

class ProtoHandle;
class ProtoSerializer;

struct ProtoField {
    uint32_t number = 0;
    std::string name;
    ProtoKind kind = ProtoKind::Int32;
    bool repeated = false;
    std::string messageType;  // the declared type's full name, for Message fields
    // Writes every occurrence of the field (tags included); nothing for a default scalar.
    std::function<void(const void* object, ProtoWriter& out, const ProtoSerializer& serializer)> write;
    // Reads one occurrence whose tag has just been read (a packed run for packable repeated fields).
    std::function<void(void* object, ProtoReader& in, WireType wireType, const ProtoSerializer& serializer)>
        read;
};

struct ProtoType {
    std::string fullName;
    std::type_index nativeType = typeid(void);  // void for types that are not native C++ types
    std::vector<ProtoField> fields;             // in field-number order
    std::function<ProtoHandle()> create;        // a fresh instance; empty when only a hook can make one
    // The instance's extension store holder; empty when the type drops unknown
    // fields. Native records give themselves (not owned); script messages give
    // their adaptor, which the serialiser keeps while it uses it.
    std::function<std::shared_ptr<IExtensible>(void* object)> extensible;

    const ProtoField* FindField(uint32_t number) const;
};

using ProtoTypePtr = std::shared_ptr<const ProtoType>;

}  // namespace rovane::script
