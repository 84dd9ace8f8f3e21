/*
 * Lists the root objects of the current engine's scenes and picks the shown dialogs from the
 * components visible beneath them.
 */
#include "engine/ui/ui_model.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/scene/scene.h"

namespace rovane::engine {

std::vector<SceneObject*> UiModel::Roots() {
    std::vector<SceneObject*> roots;
    Engine* engine = Engine::Current();
    if (engine == nullptr) return roots;
    for (Scene* scene : engine->sceneManager().SearchOrder()) {
        for (SceneObject* root : scene->GetRootObjects()) roots.push_back(root);
    }
    return roots;
}

std::vector<Dialog*> UiModel::ShownDialogs() {
    std::vector<Dialog*> dialogs = Visible<Dialog>();
    // Sequence 0 means not shown, even for a dialog on an active object, so these go before the
    // sort.
    std::erase_if(dialogs, [](const Dialog* dialog) { return dialog->shownSequence() == 0; });
    std::stable_sort(dialogs.begin(), dialogs.end(), [](const Dialog* a, const Dialog* b) {
        return a->shownSequence() < b->shownSequence();
    });
    return dialogs;
}

}  // namespace rovane::engine
