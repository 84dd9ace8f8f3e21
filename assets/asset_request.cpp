/*
 * Completes a request once; the callback is moved out first, so it can set a new one.
 */
#include "assets/asset_request.h"

namespace rovane::assets {

void AssetRequest::Finish() {
    if (IsDone()) return;
    loadState = LoadState::Loaded;
    _progress = 1.0f;
    if (completed) {
        auto callback = std::move(completed);
        completed = nullptr;
        callback(*this);
    }
    RaiseCompleted();
}

}  // namespace rovane::assets
