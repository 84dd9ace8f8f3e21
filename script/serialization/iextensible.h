// The extensible-message contract: a message that keeps the fields its type
// does not describe, so that reading and writing it again loses nothing.
// IExtension is the store of those fields (whole fields as they arrived, tag
// included); IExtensible hands out the message's store, creating it on request.
// Native messages derive from ExtensibleMessage; script messages reach this
// interface through their adaptor. Called on the thread that runs the serialiser.
#pragma once

#include <string_view>

namespace rovane::script {

class IExtension {
  public:
    virtual ~IExtension() = default;
    // Keeps one whole field (tag and payload) after those kept before.
    virtual void AppendField(std::string_view fieldBytes) = 0;
    // Every kept field, in arrival order, ready to be written out again.
    virtual std::string_view Fields() const = 0;
    virtual void Clear() = 0;
};

class IExtensible {
  public:
    virtual ~IExtensible() = default;
    // The message's extension store; null when there is none and `createIfMissing` is false.
    virtual IExtension* GetExtensionObject(bool createIfMissing) = 0;
};

}  // namespace rovane::script
