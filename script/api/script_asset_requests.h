// The asset and scene loads that scripts started asynchronously, by the id
// their AssetRequest holds: stepped routines that yield such a request wait on
// the loader's request found here. A script hands the loader's reference back
// when it has taken the asset, or its request's finalizer does; scene loads
// keep their reference with the loader. Locked: a finalizer thread may
// release; the loader's reference count is changed on the main thread (a
// release from elsewhere is posted there).
#pragma once

#include <cstdint>
#include <memory>

#include "assets/asset_request.h"

namespace rovane::script {

class ScriptAssetRequests {
  public:
    // `holdsReference`: the script owns one of the loader's references to it.
    static int64_t Add(std::shared_ptr<assets::AssetRequest> request, bool holdsReference);
    // Null for an unknown or released id.
    static std::shared_ptr<assets::AssetRequest> Find(int64_t id);
    // Forgets the id and hands its reference back; unknown ids are ignored.
    static void Release(int64_t id);
    static size_t Count();
};

}  // namespace rovane::script
