#include "engine/ui/dialog.h"

#include <atomic>

#include "engine/ui/ui_model.h"

namespace rovane::engine {

namespace {
// A sequence like the engine's instance ids: only ever increases.
std::atomic<int64_t> nextShownSequence{1};
}  // namespace

void Dialog::MarkShown() {
    _shownSequence = nextShownSequence.fetch_add(1);
    UiModel::MarkChanged();
}

}  // namespace rovane::engine
