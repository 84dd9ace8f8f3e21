// The launcher's modal two-button dialog. Boxes are made from the built-in
// object-tree template "MessageBox" and kept in two process-wide pools: the
// boxes shown (in showing order) and the closed ones kept for reuse. A box
// is a routine: a stepped routine that yields it waits until it closes.
//
// The pools own the boxes (shared_ptr); a box holds only weak handles on its
// scene object and labels, which live in the scene that was active when it
// was made. A box whose scene object went away with its scene (a scene load)
// leaves the pools at the next pool operation and counts as closed without an
// answer. Main thread only: the pools are plain lists without locks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/enumerator.h"
#include "engine/core/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"

namespace rovane::launcher {

enum class EventId : int32_t { Ok = 0, No = 1 };

class MessageBox final : public engine::IEnumerator, public std::enable_shared_from_this<MessageBox> {
    struct Token {};

  public:
    static constexpr std::string_view TEMPLATE_NAME = "MessageBox";

    // A shown box with these texts: the first pooled box, or a new one made
    // from the template (a root object named `title`). Throws when the
    // template is malformed or lacks one of its labels or buttons.
    static std::shared_ptr<MessageBox> Show(std::string title, std::string content, std::string ok,
                                            std::string no);
    // Closes every shown box without an answer: no callback runs.
    static void CloseAll();
    // Destroys every box, pooled or shown, and its scene object at once.
    static void Dispose();
    // The pools, for renderers and tests.
    static std::vector<std::shared_ptr<MessageBox>> Showed();
    static std::vector<std::shared_ptr<MessageBox>> Hidden();
    // Registers the UI types and, unless the built-in resources already hold
    // a "MessageBox" document (an app's own look), the default template.
    static void RegisterTemplate();
    // The default template: the descendants "Title", "Content/Text",
    // "Buttons/Ok", "Buttons/Ok/Text", "Buttons/No", "Buttons/No/Text".
    static nlohmann::json DefaultTemplate();

    // Use Show(); public only for std::make_shared.
    explicit MessageBox(Token) {}
    ~MessageBox() override = default;
    MessageBox(const MessageBox&) = delete;
    MessageBox& operator=(const MessageBox&) = delete;

    // Hides the box and returns it to the pool; no callback runs.
    void Close();
    // A button press: closes the box, records whether it was Ok, then calls
    // onComplete once. Throws std::out_of_range naming "id" for an id that
    // is neither Ok nor No.
    void HandleEvent(EventId id);

    // True once the box was closed with the Ok button; false while shown.
    bool isOk() const { return _isOk; }
    // Called once when a button is pressed; cleared by every Show.
    std::function<void(EventId id)> onComplete;
    // The instance made from the template; null once destroyed.
    engine::SceneObject* sceneObject() const { return _sceneObject.Get(); }
    // The texts the box shows now (title, content, Ok and No labels).
    std::string TitleText() const;
    std::string ContentText() const;
    std::string OkText() const;
    std::string NoText() const;

    // Running exactly while the box is visible; never waits on anything else.
    bool MoveNext() override;
    engine::RoutineValue Current() override { return std::monostate{}; }
    void Reset() override {}

  private:
    static const nlohmann::json& Template();
    static void PruneDestroyed();
    void Build(std::string title);
    void Init(std::string title, std::string content, std::string ok, std::string no);
    void Hide();
    void OnClickOk() { HandleEvent(EventId::Ok); }
    void OnClickNo() { HandleEvent(EventId::No); }
    void DestroyBox();

    static std::shared_ptr<const nlohmann::json> _template;
    static std::vector<std::shared_ptr<MessageBox>> _showed;
    static std::vector<std::shared_ptr<MessageBox>> _hidden;

    engine::Ref<engine::Text> _content;
    engine::Ref<engine::Text> _textNo;
    engine::Ref<engine::Text> _textOk;
    engine::Ref<engine::Text> _title;
    engine::Ref<engine::SceneObject> _sceneObject;
    bool _visible = false;
    bool _isOk = false;
};

}  // namespace rovane::launcher
