// What a renderer reads of the UI model: the components of one kind that
// are visible now (enabled, on active objects), in drawing order (loaded
// scenes in load order, then the persistent scene; roots in order; depth
// first), and the dialogs shown, oldest first. Stateless; reads the current
// engine's scenes.
//
// The model's revision counts changes that may alter what a drawing view
// shows, so that it lays the screen out again only after one: the scene
// tree's changes (objects made, moved, activated or destroyed; components
// added, enabled or destroyed; fields read from documents) and the UI's own
// setters (SetText, SetValue, MarkShown, the script API) count themselves.
// Code that writes a UI component's stored fields directly calls
// MarkChanged() afterwards. Main thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/dialog.h"

namespace rovane::engine {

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

    // Counts a change of what the UI shows.
    static void MarkChanged() { _revision.fetch_add(1, std::memory_order_relaxed); }
    // Grows with every change; equal values: nothing changed in between.
    static uint64_t revision() { return _revision.load(std::memory_order_relaxed); }

  private:
    // Atomic only because documents may be read on any thread.
    static inline std::atomic<uint64_t> _revision{1};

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

}  // namespace rovane::engine
