/*
 * Shows two-button dialogs and reuses them through two static lists, one of shown boxes and one of
 * closed ones. Show takes a box from the closed list or builds one from the template, and Init
 * fills it and enters it in the shown list. A button press goes through HandleEvent, which closes
 * the box first and then calls onComplete with the answer. Scene objects can vanish independently
 * of the boxes, so Show and CloseAll prune dead boxes before they use the lists, and MoveNext does
 * so when its own box has lost its object.
 */
#include "launcher/message_box.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "base/format.h"
#include "engine/assets/built_in_resources.h"
#include "engine/core/object.h"
#include "engine/scene/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/dialog.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/ui_types.h"

namespace rovane::launcher {

// Filled by the first Template() call and kept from then on, so a template registered later under
// the same name has no effect on new boxes.
std::shared_ptr<const nlohmann::json> MessageBox::_template;
std::vector<std::shared_ptr<MessageBox>> MessageBox::_showed;
std::vector<std::shared_ptr<MessageBox>> MessageBox::_hidden;

namespace {

template <typename T>
T* Require(engine::SceneObject& root, std::string_view path, std::string_view kind) {
    engine::SceneObject* object = root.FindChild(path);
    T* component = object != nullptr ? object->GetComponent<T>() : nullptr;
    if (component == nullptr) {
        throw std::runtime_error(base::Format("The message box template has no {0} at \"{1}\"", kind, path));
    }
    return component;
}

std::string TextOf(const engine::Ref<engine::Text>& label) {
    const engine::Text* text = label.Get();
    return text != nullptr ? text->text : std::string();
}

void SetText(const engine::Ref<engine::Text>& label, std::string value) {
    if (engine::Text* text = label.Get()) {
        text->text = std::move(value);
        engine::UiModel::MarkChanged();
    }
}

}  // namespace

void MessageBox::RegisterTemplate() {
    engine::RegisterUiTypes();
    // A document already registered under the name wins, so an app must register its own before
    // the first box is built.
    if (!engine::BuiltInResources::Has(std::string(TEMPLATE_NAME))) {
        engine::BuiltInResources::Register(std::string(TEMPLATE_NAME), DefaultTemplate());
    }
}

const nlohmann::json& MessageBox::Template() {
    RegisterTemplate();
    if (!_template) {
        _template = engine::BuiltInResources::Load(std::string(TEMPLATE_NAME));
        if (!_template) throw std::runtime_error("The built-in resources hold no \"MessageBox\" template");
    }
    return *_template;
}

std::shared_ptr<MessageBox> MessageBox::Show(std::string title, std::string content, std::string ok,
                                             std::string no) {
    // Without this the front of the list could be a box whose scene object is gone, and SetActive
    // below would go through an empty handle.
    PruneDestroyed();
    if (!_hidden.empty()) {
        std::shared_ptr<MessageBox> box = _hidden.front();
        box->Init(std::move(title), std::move(content), std::move(ok), std::move(no));
        box->_sceneObject->SetActive(true);
        _hidden.erase(_hidden.begin());
        return box;
    }
    // Build calls weak_from_this, which works only once a shared_ptr owns the box, so the work
    // cannot move into the constructor.
    auto box = std::make_shared<MessageBox>(Token{});
    box->_visible = true;
    // The title is copied here because Init still needs it. It names the root object, and a reused
    // box keeps that first name.
    box->Build(title);
    box->Init(std::move(title), std::move(content), std::move(ok), std::move(no));
    return box;
}

void MessageBox::Build(std::string title) {
    const nlohmann::json& document = Template();
    engine::SceneObject* root = engine::Prefab::Instantiate(document);
    root->name = std::move(title);
    _sceneObject = root;
    // A template without its parts makes no half-built box.
    try {
        _title = Require<engine::Text>(*root, "Title", "text label");
        _content = Require<engine::Text>(*root, "Content/Text", "text label");
        auto* buttonOk = Require<engine::Button>(*root, "Buttons/Ok", "button");
        _textOk = Require<engine::Text>(*root, "Buttons/Ok/Text", "text label");
        auto* buttonNo = Require<engine::Button>(*root, "Buttons/No", "button");
        _textNo = Require<engine::Text>(*root, "Buttons/No/Text", "text label");
        // Weak: the buttons live in a scene the box does not own.
        std::weak_ptr<MessageBox> self = weak_from_this();
        buttonOk->onClick.AddListener([self] {
            if (auto box = self.lock()) box->OnClickOk();
        });
        buttonNo->onClick.AddListener([self] {
            if (auto box = self.lock()) box->OnClickNo();
        });
    } catch (...) {
        // Takes the new root out of the scene again before the error goes on to Show's caller; the
        // box is in neither list yet.
        engine::Object::DestroyImmediate(root);
        throw;
    }
}

void MessageBox::Init(std::string title, std::string content, std::string ok, std::string no) {
    SetText(_title, std::move(title));
    SetText(_content, std::move(content));
    SetText(_textOk, std::move(ok));
    SetText(_textNo, std::move(no));
    _showed.push_back(shared_from_this());
    _visible = true;
    _isOk = false;
    // Callers set onComplete after Show returns; dropping the old one keeps a reused box from
    // answering its former caller.
    onComplete = nullptr;
    if (engine::SceneObject* object = _sceneObject.Get()) {
        if (auto* dialog = object->GetComponent<engine::Dialog>()) dialog->MarkShown();
    }
}

void MessageBox::HandleEvent(EventId id) {
    if (id != EventId::Ok && id != EventId::No) {
        throw std::out_of_range(
            base::Format("id: {0} is not an EventId (Ok 0, No 1)", static_cast<int32_t>(id)));
    }
    Close();
    _isOk = id == EventId::Ok;
    // Taken out before the call: a callback that shows the next dialog may
    // get this very box back, and that dialog's callback must survive.
    auto callback = std::move(onComplete);
    onComplete = nullptr;
    if (callback) callback(id);
}

void MessageBox::Close() {
    auto self = shared_from_this();
    Hide();
    // Closing a box that is already pooled (a second Close, a press after
    // CloseAll) must not pool it twice, or two dialogs would share one box.
    if (std::find(_hidden.begin(), _hidden.end(), self) == _hidden.end()) _hidden.push_back(self);
    auto shown = std::find(_showed.begin(), _showed.end(), self);
    if (shown != _showed.end()) _showed.erase(shown);
}

void MessageBox::Hide() {
    if (engine::SceneObject* object = _sceneObject.Get()) object->SetActive(false);
    _visible = false;
}

void MessageBox::CloseAll() {
    PruneDestroyed();
    for (const auto& box : _showed) {
        box->Hide();
        _hidden.push_back(box);
    }
    _showed.clear();
}

void MessageBox::Dispose() {
    for (const auto& box : _hidden) box->DestroyBox();
    _hidden.clear();
    for (const auto& box : _showed) box->DestroyBox();
    _showed.clear();
}

void MessageBox::DestroyBox() {
    _content.Reset();
    _textNo.Reset();
    _textOk.Reset();
    _title.Reset();
    engine::Object::DestroyImmediate(_sceneObject.Get());
    _sceneObject.Reset();
    // A routine still waiting on a destroyed box goes on.
    _visible = false;
}

void MessageBox::PruneDestroyed() {
    auto gone = [](const std::shared_ptr<MessageBox>& box) {
        if (box->_sceneObject) return false;
        // Clearing _visible is what lets a routine waiting on the box finish; _isOk stays false
        // for a box that was still shown.
        box->_visible = false;
        return true;
    };
    std::erase_if(_hidden, gone);
    std::erase_if(_showed, gone);
}

bool MessageBox::MoveNext() {
    // A visible box stands in the shown list, so pruning clears its _visible and the next line
    // reports it finished.
    if (_visible && !_sceneObject) PruneDestroyed();
    return _visible;
}

std::vector<std::shared_ptr<MessageBox>> MessageBox::Showed() {
    // Returned by value, so a caller can close boxes while it walks the result.
    return _showed;
}

std::vector<std::shared_ptr<MessageBox>> MessageBox::Hidden() {
    return _hidden;
}

std::string MessageBox::TitleText() const {
    return TextOf(_title);
}
std::string MessageBox::ContentText() const {
    return TextOf(_content);
}
std::string MessageBox::OkText() const {
    return TextOf(_textOk);
}
std::string MessageBox::NoText() const {
    return TextOf(_textNo);
}

}  // namespace rovane::launcher
