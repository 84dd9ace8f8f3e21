// The renderer for a console without a screen (a pipe, a build log): it
// writes the UI model as plain lines. A label's text is written when it
// changes: at once when it is changed through Text::SetText (the renderer
// listens to every label it has drawn, so two messages set within one frame
// are both written), and otherwise when a frame ends with another text. A text that begins like the last one
// written, up to its first digit (a download's position and speed, a file counter), gets at most one line per
// `messageInterval` seconds of the engine's real time, with its latest value; a text with other words is
// written at once. A progress bar is written when it crosses one of `progressSteps` steps. A dialog is
// written when it is shown and answered at once by the policy: the first
// button (Ok), the last button (No), or an answer read as one line of input
// (Ask; at the end of input the last button is pressed). Automatic answers
// are bounded: Ok presses the first button of dialogs of one kind (the same
// title and the same words before the content's first number) at most
// `automaticAnswers` times; the next one of that kind gets the last button,
// so a run that fails the same way gives up instead of retrying for ever.
// The input's pointer (an input timeline's mouse events) clicks buttons
// (pointer_clicks.h) on a screen as large as the UI's reference resolution,
// one pixel per canvas unit.
//
// Owned by whoever runs the engine; Render() is the engine's renderer hook,
// called at the end of each frame on the main thread; label changes are
// written from within SetText, on the same thread. Output goes through the
// `writeLine` callback, one call per line without the line break. The
// renderer removes its label listeners when it is destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/pointer_clicks.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_snapshot.h"

namespace rovane::engine {

enum class DialogAnswer { Ok, No, Ask };

// "ok", "no", "ask" (ignoring case); absent for anything else.
std::optional<DialogAnswer> ParseDialogAnswer(std::string_view text);

struct HeadlessRendererOptions {
    DialogAnswer answer = DialogAnswer::Ok;
    std::function<void(const std::string& line)> writeLine;
    // Ask: the next line of input without its line break; absent at its end.
    std::function<std::optional<std::string>()> readLine;
    double messageInterval = 0.5;
    int progressSteps = 10;
    // Ok: first-button answers per kind of dialog before giving up; 0: no bound.
    int automaticAnswers = 3;
};

class HeadlessRenderer {
  public:
    static constexpr int BAR_WIDTH = 20;

    explicit HeadlessRenderer(HeadlessRendererOptions options);
    ~HeadlessRenderer();
    HeadlessRenderer(const HeadlessRenderer&) = delete;
    HeadlessRenderer& operator=(const HeadlessRenderer&) = delete;

    void Render();
    // Writes the label texts still held back by the interval (of the labels
    // that are shown: active in the hierarchy and enabled).
    void Flush();

    const std::vector<AnsweredDialog>& answered() const { return _answered; }

    // "[#####---------------]  25%" for a normalised value.
    static std::string ProgressLine(float value, int width = BAR_WIDTH);

  private:
    struct LabelState {
        Ref<Text> label;
        std::string written;
        std::optional<std::string> pending;
        double writtenAt = 0;
        int listenerId = 0;  // on the label's onTextChanged
    };
    struct BarState {
        Ref<Slider> slider;
        int step = 0;
    };

    void RenderLabel(Text& label, const std::string& text, double now);
    void OnLabelChanged(Text& label);
    void RenderBar(Slider& slider, float value);
    void AnswerDialog(const UiDialogView& dialog);
    std::optional<size_t> Choose(const UiDialogView& dialog, bool& gaveUp);
    void Prune();
    void Write(const std::string& line);

    HeadlessRendererOptions _options;
    std::vector<LabelState> _labels;
    std::vector<BarState> _bars;
    int64_t _lastDialog = 0;
    std::vector<AnsweredDialog> _answered;
    PointerClicks _clicks;
    // First-button answers given by the Ok policy, by kind of dialog.
    std::map<std::string, int> _automatic;
    // Label listeners reach the renderer through this token, so that one
    // left on a label the renderer could not reach any more does nothing.
    std::shared_ptr<HeadlessRenderer*> _self;
};

}  // namespace rovane::engine
