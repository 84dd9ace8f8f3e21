// The asset loader's request: one asset (or bundle, scene, manifest) being
// loaded, reference-counted by the loader. Each load of the same path shares
// the request and takes a reference; `Release()` drops one; the loader's
// per-frame update unloads requests that nobody references once they are
// done. The loader and the callers share the object (std::shared_ptr); the
// request refers back to its loader without owning it. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/assets/asset.h"
#include "engine/core/async_operation.h"

namespace rovane::assets {

class AssetLoader;

enum class LoadState { Init, Loading, Loaded, Unloaded };

class AssetRequest : public engine::AsyncOperation {
  public:
    AssetRequest(std::string url, std::string assetType)
        : url(std::move(url)), assetType(std::move(assetType)) {}

    std::string url;        // the asset's path
    std::string assetType;  // the wanted type (engine/assets/asset.h type names)
    std::shared_ptr<engine::Asset> asset;
    std::string error;  // empty on success
    LoadState loadState = LoadState::Init;
    // Called once when the request is done (scripts set it).
    std::function<void(AssetRequest&)> completed;

    // Overridden in this order: Load, Unload.
    virtual void Load() = 0;
    virtual void Unload() = 0;
    // Advances an asynchronous load; true while still loading.
    virtual bool Update() { return false; }
    // Finishes an asynchronous load now (a synchronous load of the same path).
    virtual void LoadImmediate() {}

    bool IsDone() const override {
        return loadState == LoadState::Loaded || loadState == LoadState::Unloaded;
    }
    float Progress() const override { return IsDone() ? 1.0f : _progress; }

    int refCount() const { return _refCount; }
    void Retain() { ++_refCount; }
    void Release() {
        if (_refCount > 0) --_refCount;
    }

    void AttachLoader(AssetLoader* loader) { _loader = loader; }

  protected:
    // Marks the request loaded and raises its completion callbacks.
    void Finish();
    void SetProgress(float progress) { _progress = progress; }
    AssetLoader* loader() const { return _loader; }

  private:
    int _refCount = 1;
    float _progress = 0.0f;
    AssetLoader* _loader = nullptr;
};

}  // namespace rovane::assets
