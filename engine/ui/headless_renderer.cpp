/*
 * Turns each frame's snapshot of the UI model into lines of text and presses dialog buttons by
 * policy. Render() first drops the state of objects that are gone and lets the pointer click, and
 * takes the snapshot after that, so the lines show what a click changed. Labels and bars are
 * compared with the state remembered for them, dialogs with the last sequence number handled. A
 * label reaches RenderLabel() from the frame and from its change listener; both share one
 * LabelState, so a text the listener wrote is not repeated at the frame's end.
 */
#include "engine/ui/headless_renderer.h"

#include <algorithm>
#include <cmath>

#include "base/format.h"
#include "base/utf8.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_layout.h"

namespace rovane::engine {

namespace {

double RealTime() {
    Engine* engine = Engine::Current();
    return engine == nullptr ? 0 : engine->realtimeSinceStartup();
}

std::string Captions(const UiDialogView& dialog) {
    std::string text;
    for (const UiButtonView& button : dialog.buttons) {
        if (!text.empty()) text += ' ';
        text += "[" + button.caption + "]";
    }
    return text;
}

// What stays when a counter moves on: the text before its first digit
// ("downloading...0B/3MB" and "downloading...1.5MB/3MB" share
// "downloading..."); a text without digits is all words.
std::string_view ShapeOf(std::string_view text) {
    // A text that starts with a digit has an empty shape, so "3 of 9" and "4 left" count as the
    // same words.
    const size_t digit = text.find_first_of("0123456789");
    return digit == std::string_view::npos ? text : text.substr(0, digit);
}

}  // namespace

std::optional<DialogAnswer> ParseDialogAnswer(std::string_view text) {
    const std::string lower = base::ToLowerAscii(text);
    if (lower == "ok") return DialogAnswer::Ok;
    if (lower == "no") return DialogAnswer::No;
    if (lower == "ask") return DialogAnswer::Ask;
    return std::nullopt;
}

HeadlessRenderer::HeadlessRenderer(HeadlessRendererOptions options)
    : _options(std::move(options)), _self(std::make_shared<HeadlessRenderer*>(this)) {
    // With 0 steps each bar value would floor to step 0, and RenderBar() would never write a line.
    _options.progressSteps = std::max(1, _options.progressSteps);
}

HeadlessRenderer::~HeadlessRenderer() {
    for (LabelState& state : _labels) {
        // A label may be gone before the renderer; its Ref then reads null and there is nothing to
        // remove the listener from.
        if (Text* label = state.label.Get()) label->onTextChanged.RemoveListener(state.listenerId);
    }
}

std::string HeadlessRenderer::ProgressLine(float value, int width) {
    // NaN is caught first because clamp does not filter it out and its conversion to int is
    // undefined.
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    // The small addend keeps a product that lands just below a whole number from flooring one too
    // low. At width 20, 0.25 gives 5 '#', 15 '-' and 25%; at 1.0 the sum 20.0001 still floors to
    // 20, so the count of '-' does not go negative.
    const int filled = static_cast<int>(std::floor(clamped * static_cast<float>(width) + 1e-4f));
    const int percent = static_cast<int>(std::floor(clamped * 100.0f + 1e-4f));
    return base::Format("[{0}{1}] {2,3}%", std::string(static_cast<size_t>(filled), '#'),
                        std::string(static_cast<size_t>(width - filled), '-'), percent);
}

void HeadlessRenderer::Render() {
    Prune();
    if (Engine* engine = Engine::Current()) {
        const Vector2 screen = UiLayout::ScreenSize();
        _clicks.Update(engine->input(), static_cast<int>(std::lround(screen.x)),
                       static_cast<int>(std::lround(screen.y)));
    }
    const double now = RealTime();
    UiSnapshot snapshot = UiSnapshot::Take();
    for (const UiElement& element : snapshot.elements) {
        if (element.kind == UiElement::Kind::Label) RenderLabel(*element.label, element.text, now);
        if (element.kind == UiElement::Kind::Progress) RenderBar(*element.slider, element.value);
    }
    // Dialogs come after labels and bars because an answer presses a button, which may change the
    // model the snapshot was taken from.
    for (const UiDialogView& dialog : snapshot.dialogs) {
        // A dialog still on display in later frames is skipped here, so it is answered once. This
        // counts on dialogs being listed in ascending sequence: after a 5, a 4 would be passed
        // over.
        if (dialog.sequence <= _lastDialog) continue;
        _lastDialog = dialog.sequence;
        // What led to the dialog is written before it.
        Flush();
        AnswerDialog(dialog);
    }
}

void HeadlessRenderer::Flush() {
    for (LabelState& state : _labels) {
        if (!state.pending) continue;
        // Only what is shown is written: a hidden label's count waits until it shows.
        if (Text* label = state.label.Get(); label != nullptr && !label->isActiveAndEnabled()) continue;
        // A label that is gone passes the check above, so its held text is written too. `written`
        // takes the text over, so the next frame finds it equal and stays quiet.
        state.written = *state.pending;
        state.pending.reset();
        state.writtenAt = RealTime();
        Write(state.written);
    }
}

// With the default interval of 0.5, "downloading...1MB" written at 10.0 makes "downloading...2MB"
// wait at 10.2; when "downloading...3MB" comes at 10.5 it is written and the 2MB text is dropped,
// as the newer count replaces it.
void HeadlessRenderer::RenderLabel(Text& label, const std::string& text, double now) {
    auto found = std::find_if(_labels.begin(), _labels.end(),
                              [&label](const LabelState& state) { return state.label.Get() == &label; });
    if (found == _labels.end()) {
        std::weak_ptr<HeadlessRenderer*> self = _self;
        // The first call for a label comes from Render(), since there is no listener before this
        // one; from here on its changes also arrive between frames.
        const int listenerId = label.onTextChanged.AddListener([self, &label] {
            if (auto renderer = self.lock()) (*renderer)->OnLabelChanged(label);
        });
        _labels.push_back(LabelState{Ref<Text>(&label), std::string(), std::nullopt, 0, listenerId});
        // push_back may have moved the elements, so the iterator is taken again.
        found = std::prev(_labels.end());
        if (text.empty()) return;
        found->written = text;
        found->writtenAt = now;
        Write(text);
        return;
    }
    if (text == found->written) {
        // The label is back at the text last written, so a count held in between is out of date.
        found->pending.reset();
        return;
    }
    if (text.empty()) {
        // A cleared label says nothing new; a later text is compared with it.
        found->written.clear();
        found->pending.reset();
        return;
    }
    // A text that only counts on (other numbers, same words) is held for the
    // interval; any other text is news and written at once, after the
    // latest count it replaces.
    const bool counting = ShapeOf(text) == ShapeOf(found->written);
    if (counting && now - found->writtenAt < _options.messageInterval) {
        found->pending = text;
        return;
    }
    if (!counting && found->pending) Write(*found->pending);
    found->written = text;
    found->pending.reset();
    found->writtenAt = now;
    Write(text);
}

void HeadlessRenderer::OnLabelChanged(Text& label) {
    // A label the frame's snapshot would not show (hidden, disabled) waits
    // for the frame that shows it.
    if (!label.isActiveAndEnabled()) return;
    RenderLabel(label, label.text, RealTime());
}

void HeadlessRenderer::RenderBar(Slider& slider, float value) {
    // With 10 steps, 0.37 and 0.39 are both step 3 and the second writes nothing; 0.41 is step 4
    // and writes a line with 41%. A fall to a lower step is written as well.
    const int step = static_cast<int>(std::floor(value * static_cast<float>(_options.progressSteps) + 1e-4f));
    auto found = std::find_if(_bars.begin(), _bars.end(),
                              [&slider](const BarState& state) { return state.slider.Get() == &slider; });
    if (found == _bars.end()) {
        // A bar that appears empty says nothing yet.
        _bars.push_back(BarState{Ref<Slider>(&slider), step});
        if (step > 0) Write(ProgressLine(value));
        return;
    }
    if (found->step == step) return;
    found->step = step;
    Write(ProgressLine(value));
}

void HeadlessRenderer::AnswerDialog(const UiDialogView& dialog) {
    Write(base::Format("[dialog] {0}: {1} {2}", dialog.title, dialog.content, Captions(dialog)));
    // Choose() needs at least one button: its `size() - 1` would wrap round to a huge index for
    // none.
    if (dialog.buttons.empty()) return;
    bool gaveUp = false;
    std::optional<size_t> choice = Choose(dialog, gaveUp);
    if (!choice) return;
    const UiButtonView& button = dialog.buttons[*choice];
    // The fourth value records that the first button was taken, which is also true of a one-button
    // dialog answered with No.
    AnsweredDialog answered{dialog.title, dialog.content, button.caption, *choice == 0, gaveUp};
    if (gaveUp)
        Write(base::Format("[dialog] no more automatic answers after {0} of this kind",
                           _options.automaticAnswers));
    Write(base::Format("[dialog] answered {0}", button.caption));
    // Recorded before the press, so the entry is in answered() while Click() runs and stays there
    // when the button refuses.
    _answered.push_back(std::move(answered));
    if (!button.button->Click())
        Write(base::Format("[dialog] the button {0} does not accept presses", button.caption));
}

std::optional<size_t> HeadlessRenderer::Choose(const UiDialogView& dialog, bool& gaveUp) {
    switch (_options.answer) {
        case DialogAnswer::Ok: {
            // With a single button the first is also the last, so there is nothing to give up to
            // and no count is kept.
            if (_options.automaticAnswers <= 0 || dialog.buttons.size() < 2) return 0;
            // Contents "retry 1 of 5" and "retry 2 of 5" under one title share a key, as both are
            // cut to "retry ". The counts are not reset, so once a kind has used up its answers,
            // its later dialogs get the last button too.
            int& given = _automatic[dialog.title + "\n" + std::string(ShapeOf(dialog.content))];
            if (given < _options.automaticAnswers) {
                ++given;
                return 0;
            }
            gaveUp = true;
            return dialog.buttons.size() - 1;
        }
        case DialogAnswer::No:
            return dialog.buttons.size() - 1;
        case DialogAnswer::Ask:
            break;
    }
    // Asks again until a line matches a button, holding up the frame meanwhile. A missing
    // `readLine` counts as the end of input, so the loop ends without a reader.
    while (true) {
        Write(base::Format("[dialog] answer {0}?", Captions(dialog)));
        std::optional<std::string> line = _options.readLine ? _options.readLine() : std::nullopt;
        if (!line) {
            Write("[dialog] end of input");
            return dialog.buttons.size() - 1;
        }
        if (auto match = MatchButton(*line, dialog.buttons)) return match;
    }
}

void HeadlessRenderer::Prune() {
    // A label that went away (its scene was replaced) still gets its last word.
    for (LabelState& state : _labels) {
        if (state.label.Get() == nullptr && state.pending) Write(*state.pending);
    }
    std::erase_if(_labels, [](const LabelState& state) { return state.label.Get() == nullptr; });
    std::erase_if(_bars, [](const BarState& state) { return state.slider.Get() == nullptr; });
}

void HeadlessRenderer::Write(const std::string& line) {
    // Without a callback the lines are dropped, but dialogs are still answered.
    if (_options.writeLine) _options.writeLine(line);
}

}  // namespace rovane::engine
