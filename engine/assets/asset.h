// An engine object loaded from a bundle (or, in development mode, from a
// content project's file): a text asset, a scene, a prefab, a sprite or a data
// asset.
// Assets are shared: whoever loads one holds a std::shared_ptr; a bundle that
// is unloaded together with its loaded objects releases their contents, after
// which `IsUnloaded()` is true. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace rovane::engine {

// Type names under which assets are stored in a bundle and asked for by
// LoadAsset. Every other stored type name is the class of a data asset (a
// JSON document, as a scriptable object is), for example "Manifest".
namespace AssetTypes {
inline constexpr std::string_view OBJECT = "Object";         // any asset
inline constexpr std::string_view TEXT_ASSET = "TextAsset";  // bytes and text
inline constexpr std::string_view SCENE = "SceneAsset";      // an object-tree JSON document
inline constexpr std::string_view PREFAB = "GameObject";     // an object-tree JSON document
inline constexpr std::string_view DATA_ASSET = "DataAsset";  // any data asset class
inline constexpr std::string_view SPRITE = "Sprite";         // a PNG picture, decoded
}  // namespace AssetTypes

class Asset {
  public:
    Asset(std::string name, std::string typeName) : _name(std::move(name)), _typeName(std::move(typeName)) {}
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    // The asset's path as stored ("Assets/Scenes/Game.scene").
    const std::string& name() const { return _name; }
    // The stored type name ("TextAsset", "SceneAsset", "Manifest").
    const std::string& typeName() const { return _typeName; }
    bool IsUnloaded() const { return _unloaded; }

    // Frees the contents (the bundle was unloaded with its objects).
    void Release() {
        _unloaded = true;
        ReleaseContents();
    }

    // True when an asset stored as `storedType` satisfies a request for
    // `wantedType`: the same name, "Object", or "DataAsset" for any data class.
    static bool TypeMatches(std::string_view storedType, std::string_view wantedType);
    static bool IsDataAssetType(std::string_view typeName);

    // Builds the asset object for stored bytes: a text asset for "TextAsset",
    // a decoded picture for sprites, a parsed JSON document for scenes,
    // prefabs and data assets. Null (with an error log line) when a picture
    // or a JSON document does not decode.
    static std::shared_ptr<Asset> FromBytes(std::string name, std::string typeName, std::string bytes);

  protected:
    virtual void ReleaseContents() = 0;

  private:
    std::string _name;
    std::string _typeName;
    bool _unloaded = false;
};

}  // namespace rovane::engine
