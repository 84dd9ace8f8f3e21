// What a renderer reads of the UI model: the components of one kind that
// are visible now (enabled, on active objects), in drawing order (loaded
// scenes in load order, then the persistent scene; roots in order; depth
// first), and the dialogs shown, oldest first. Stateless; reads the current
// engine's scenes. Main thread only.
#pragma once

#include <type_traits>
#include <vector>

#include "engine/behaviour.h"
#include "engine/scene_object.h"
#include "engine/ui/dialog.h"

namespace engine {

class UiModel {
public:
    // Every visible T of every scene; empty when no engine exists.
    template <typename T>
    static std::vector<T*> Visible() {
        std::vector<T*> found;
        for (SceneObject* root : Roots()) Collect(*root, found);
        return found;
    }
    // Every visible T in `root`'s subtree (root included).
    template <typename T>
    static std::vector<T*> VisibleIn(const SceneObject& root) {
        std::vector<T*> found;
        Collect(root, found);
        return found;
    }
    // The visible dialogs that were shown, in showing order (the last is on top).
    static std::vector<Dialog*> ShownDialogs();
    // The root objects of every scene in drawing order (inactive ones too).
    static std::vector<SceneObject*> Roots();

private:

    template <typename T>
    static void Collect(const SceneObject& root, std::vector<T*>& found) {
        root.VisitTree(false, [&found](const SceneObject& object) {
            for (T* component : object.GetComponents<T>()) {
                if constexpr (std::is_base_of_v<Behaviour, T>) {
                    if (!component->enabled()) continue;
                }
                found.push_back(component);
            }
            return true;
        });
    }
};

}  // namespace engine
