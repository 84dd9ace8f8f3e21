/*
 * Adapts WindowRenderer to the WindowView interface and exports the C function that creates it,
 * reporting a failed start as a status and a message.
 */
#include "engine/ui/window_view_module.h"

#include <exception>
#include <utility>

namespace rovane::engine {
namespace {

class RendererView final : public WindowView {
  public:
    explicit RendererView(WindowRendererOptions options) : _renderer(std::move(options)) {}

    void Render() override { _renderer.Render(); }
    bool QuitRequested() override { return _renderer.QuitRequested(); }
    const std::vector<AnsweredDialog>& answered() const override { return _renderer.answered(); }
    void SaveScreenshot(const std::string& path) const override { _renderer.SaveScreenshot(path); }

  private:
    WindowRenderer _renderer;
};

}  // namespace
}  // namespace rovane::engine

// C linkage keeps the name unmangled, so dlsym finds it by its plain string. The options are
// copied into the view and need not outlive the call.
extern "C" __attribute__((visibility("default"))) rovane::engine::WindowViewOpened RovaneOpenWindowView(
    const rovane::engine::WindowRendererOptions* options, std::unique_ptr<rovane::engine::WindowView>* view,
    std::string* error) {
    // NoDisplayError must be caught before std::exception, its base, or a missing display would
    // come back as Failed.
    try {
        *view = std::make_unique<rovane::engine::RendererView>(*options);
        return rovane::engine::WindowViewOpened::Yes;
    } catch (const rovane::engine::NoDisplayError& failure) {
        *error = failure.what();
        return rovane::engine::WindowViewOpened::NoDisplay;
    } catch (const std::exception& failure) {
        *error = failure.what();
        return rovane::engine::WindowViewOpened::Failed;
    }
}
