// The serialiser's own extension store: unknown fields kept as raw bytes in one
// buffer. Owned by the message that holds it; same thread as the message.
#pragma once

#include <string>
#include <string_view>

#include "script/serialization/iextensible.h"

namespace rovane::script {

class BufferExtension : public IExtension {
  public:
    void AppendField(std::string_view fieldBytes) override { _bytes.append(fieldBytes); }
    std::string_view Fields() const override { return _bytes; }
    void Clear() override { _bytes.clear(); }

  private:
    std::string _bytes;
};

}  // namespace rovane::script
