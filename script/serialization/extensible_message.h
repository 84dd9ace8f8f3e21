// A base for native messages that keep unknown fields: holds its BufferExtension,
// made on first need. Copies copy the kept fields, so a copied message writes
// the same bytes. Same thread as the message.
#pragma once

#include <memory>

#include "script/serialization/buffer_extension.h"
#include "script/serialization/iextensible.h"

namespace rovane::script {

class ExtensibleMessage : public IExtensible {
  public:
    ExtensibleMessage() = default;
    ExtensibleMessage(const ExtensibleMessage& other)
        : _extension(other._extension ? std::make_unique<BufferExtension>(*other._extension) : nullptr) {}
    ExtensibleMessage& operator=(const ExtensibleMessage& other) {
        if (this != &other) {
            _extension = other._extension ? std::make_unique<BufferExtension>(*other._extension) : nullptr;
        }
        return *this;
    }
    ExtensibleMessage(ExtensibleMessage&&) noexcept = default;
    ExtensibleMessage& operator=(ExtensibleMessage&&) noexcept = default;

    IExtension* GetExtensionObject(bool createIfMissing) override {
        if (!_extension && createIfMissing) _extension = std::make_unique<BufferExtension>();
        return _extension.get();
    }

  private:
    std::unique_ptr<BufferExtension> _extension;
};

}  // namespace rovane::script
