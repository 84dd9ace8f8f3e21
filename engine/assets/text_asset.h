// A text asset: the stored bytes of a file (".txt", ".csv", ".bytes", an
// encrypted assembly), readable as bytes or as UTF-8 text. Shared by its
// users; released when its bundle is unloaded with its objects. Main thread.
#pragma once

#include <string>

#include "engine/assets/asset.h"

namespace rovane::engine {

class TextAsset : public Asset {
  public:
    TextAsset(std::string name, std::string bytes)
        : Asset(std::move(name), std::string(AssetTypes::TEXT_ASSET)), _bytes(std::move(bytes)) {}

    const std::string& bytes() const { return _bytes; }
    // The bytes as text, without a leading UTF-8 byte-order mark.
    std::string text() const;

  protected:
    void ReleaseContents() override {
        _bytes.clear();
        _bytes.shrink_to_fit();
    }

  private:
    std::string _bytes;
};

}  // namespace rovane::engine
