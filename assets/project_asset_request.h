// Development mode: an asset read straight from the content project's file
// (the loader's project root + "/" + path), typed by its extension as the
// bundle builder would store it. The asynchronous form finishes in the
// loader's next update. A missing file gives the error text
// "error! file not exist:" followed by the path. Main thread only.
#pragma once

#include <string>

#include "assets/asset_request.h"

namespace rovane::assets {

class ProjectAssetRequest : public AssetRequest {
  public:
    ProjectAssetRequest(std::string url, std::string assetType, bool async)
        : AssetRequest(std::move(url), std::move(assetType)), _async(async) {}

    // Reads the project file `file` for the asset path `url` as `type`; null
    // with `error` set when it is missing, of another type or damaged.
    static std::shared_ptr<engine::Asset> ReadAsset(const std::string& file, const std::string& url,
                                                    const std::string& type, std::string& error);

    void Load() override;
    void Unload() override;
    bool Update() override;
    void LoadImmediate() override;

  private:
    void Read();
    bool _async;
    bool _read = false;
};

}  // namespace rovane::assets
