// BackgroundAdapter: a behaviour that scales its own rectangle uniformly so
// that a background laid out for the canvas scaler's reference resolution
// covers the whole canvas, whatever the screen's aspect: the scale is the
// larger of the width and height ratios of canvas to reference. It
// recomputes every frame and on OnStart(). `_scaler` is a weak handle; when
// it is not set, the canvas scaler of the own object or its nearest ancestor
// is taken (and kept). Without a scaler, a rectangle on the scaler or one on
// the own object, nothing changes. Owned by its scene object; main thread only.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/ui/canvas_scaler.h"

namespace rovane::launcher {

class BackgroundAdapter final : public engine::Behaviour {
  public:
    void Update() override { OnStart(); }
    // Recomputes the scale at once.
    void OnStart();

    engine::CanvasScaler* scaler() const { return _scaler.Get(); }

    // Registers the component type and its stored field (_scaler).
    static void RegisterType();

  private:
    engine::Ref<engine::CanvasScaler> _scaler;
};

}  // namespace rovane::launcher
