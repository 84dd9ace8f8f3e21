// The class binder: a behaviour that scenes place on a scene object with
// binding records (`ScriptsToBind`). When it is created it waits, testing
// `Init.Inited` every 10 ms on a timer, until the game assembly is loaded and
// the script runtime is set up (a binder created once they are binds at
// once, as it wakes); then Bind() attaches each record's script
// class to this scene object through a behaviour adaptor, fills the
// configured members, and removes the binder (the adaptors stay). Scripts may
// call AddClass at any time while the binder exists. A binder destroyed
// before the runtime is ready ends its wait without binding. Errors of one
// member are logged and skip that member; other errors end the pass and are
// logged as unhandled. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "script/binding/class_bind_record.h"
#include "script/runtime/script_object.h"

namespace rovane::script {

class ClassBindSupport;

class ClassBind : public engine::Behaviour {
  public:
    // One empty entry until scene data replaces it.
    std::vector<std::shared_ptr<ClassBindRecord>> ScriptsToBind{nullptr};

    // Runs the binding pass once (later calls do nothing).
    void Bind();
    // Binds one record to this binder's scene object; for subclasses of
    // "Rovane.Core.RBehaviour" the text of the new instance's "_instanceID",
    // otherwise none.
    std::optional<std::string> AddClass(ClassBindRecord& record);

    // Every component of type T on the active scene's roots and all their
    // descendants, inactive ones included, in engine order.
    template <typename T>
    static std::vector<T*> FindObjectsOfTypeAll() {
        std::vector<T*> found;
        engine::Scene* scene = ActiveScene();
        if (scene == nullptr) return found;
        for (engine::SceneObject* root : scene->GetRootObjects()) {
            root->VisitTree(true, [&found](const engine::SceneObject& object) {
                for (T* component : object.GetComponents<T>()) found.push_back(component);
                return true;
            });
        }
        return found;
    }

    // Registers the component type "ClassBind" and the record types with
    // their stored fields.
    static void RegisterType();

    bool binding() const { return _binding; }

    void Awake() override;

  private:
    static engine::Scene* ActiveScene();
    void WaitForRuntime();
    // Bind(), with what escapes it logged as unhandled.
    void BindLogged();
    // The number, String and Bool kinds, filled from their texts.
    static bool IsTextKind(FieldType kind);
    // Binds the members of `run` (emptied) in one call into the script.
    void BindTextRun(ClassBindRecord& record, std::vector<ClassFieldRecord*>& run,
                     const ClassBindSupport& support, const script::ScriptObject& instance,
                     const std::string& typeName);
    // A member of an object kind (a scene object, a component, an asset).
    void BindField(ClassBindRecord& record, ClassFieldRecord& field, const ClassBindSupport& support,
                   const script::ScriptObject& instance, const std::string& typeName);
    engine::SceneObject* FindSceneObject(ClassFieldRecord& field);
    engine::SceneObject* FindSubSceneObject(const ClassFieldRecord& field);

    bool _binding = false;
};

}  // namespace rovane::script
