// A sprite: a picture asset (a PNG file of the content project, stored in a
// bundle as "Sprite") that sprite renderers and images draw. Holds the
// decoded pixels; shared by whoever loaded it and released with its bundle.
//
// Scene and prefab documents name sprites by path; the engine turns a path
// into a sprite through the sprite source that the asset layer installs
// (SetSource), so the engine needs no loader of its own. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/asset.h"
#include "engine/ui/rgba_image.h"

namespace rovane::engine {

class Sprite : public Asset {
  public:
    // Loads the sprite at a path; null (after its own log line) when it
    // cannot be loaded.
    using Source = std::function<std::shared_ptr<Sprite>(const std::string& path)>;

    Sprite(std::string name, RgbaImage pixels)
        : Asset(std::move(name), std::string(AssetTypes::SPRITE)), _pixels(std::move(pixels)) {}

    // Decodes PNG bytes. Throws std::runtime_error naming the asset when
    // they are no readable PNG.
    static std::shared_ptr<Sprite> FromPng(std::string name, const std::string& bytes);

    const RgbaImage& pixels() const { return _pixels; }
    int width() const { return _pixels.width(); }
    int height() const { return _pixels.height(); }

    // The sprite at `path` from the installed source; null when there is no
    // source, the path is empty or the load failed.
    static std::shared_ptr<Sprite> Load(const std::string& path);
    // Installs the source (an empty one removes it). The previous is replaced.
    static void SetSource(Source source);

  protected:
    void ReleaseContents() override { _pixels = RgbaImage(); }

  private:
    RgbaImage _pixels;
};

}  // namespace rovane::engine
