/*
 * Implements the nodes of the object tree: creation, parenting, activation, components, messages
 * and lookup by name or path. A parent or a scene owns its objects through shared pointers, while
 * the pointers handed out do not own. Methods here check their arguments and then leave the change
 * of ownership or state to Lifecycle, so a rejected call leaves the tree as it was. Lookups go
 * through the scenes in the manager's search order, the persistent one last.
 */
#include "engine/scene/scene_object.h"

#include <stdexcept>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/field_table.h"
#include "engine/core/lifecycle.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/transform.h"

namespace rovane::engine {

namespace {

// Keeps empty parts: "a/b" gives "a" and "b", while "a/" gives "a" and an empty part, because the
// loop also runs once with start equal to the size. The parts are views into the argument and must
// not outlive it.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Inactive objects are left out of the visit. The cast only takes back the const added by the
// visitor, since the object came in as non-const.
SceneObject* FindNamed(SceneObject& object, std::string_view name) {
    SceneObject* found = nullptr;
    object.VisitTree(false, [&](const SceneObject& candidate) {
        if (candidate.name != name) return true;
        found = const_cast<SceneObject*>(&candidate);
        return false;
    });
    return found;
}

}  // namespace

// The Transform is put in directly, because Attach refuses one. The raw pointer stays valid as
// long as the component list owns it.
SceneObject::SceneObject(std::string name) : name(std::move(name)) {
    auto transform = std::make_shared<Transform>();
    transform->_sceneObject = this;
    _transform = transform.get();
    _components.push_back(std::move(transform));
}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
    Engine& engine = Lifecycle::RequireEngine();
    if (parent != nullptr && parent->IsDestroyed())
        throw std::invalid_argument("the parent object was destroyed");
    auto object = std::make_shared<SceneObject>(std::move(name));
    // Taken before ownership moves into the tree, which leaves the local pointer empty.
    SceneObject* created = object.get();
    if (parent != nullptr) {
        Lifecycle::AppendChild(*parent, std::move(object));
        // Copying the state is enough here: the new object holds nothing but its Transform, so no
        // behaviour has to hear of a change.
        created->_activeInHierarchy = parent->_activeInHierarchy;
    } else {
        Lifecycle::AppendRoot(*engine.sceneManager().CreationScene(), std::move(object));
    }
    return created;
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active || IsDestroyed()) return;
    _activeSelf = active;
    Lifecycle::ActivationChanged(*this);
}

// Every check comes before the detach, so an exception leaves the object where it was. A null
// parent makes it a root of the scene it is in.
void SceneObject::SetParent(SceneObject* parent) {
    if (parent == _parent || IsDestroyed()) return;
    if (parent != nullptr) {
        if (parent->IsDestroyed()) throw std::invalid_argument("the new parent was destroyed");
        // Starts at the new parent itself, so parenting an object to itself is caught too. With
        // A/B/C, making C the parent of A walks C, B, A and throws.
        for (SceneObject* ancestor = parent; ancestor != nullptr; ancestor = ancestor->_parent) {
            if (ancestor == this) throw std::invalid_argument("an object cannot become its own descendant");
        }
    }
    // Read before the detach, which takes the object out of its place in that scene.
    Scene* scene = _scene;
    // This pointer keeps the object alive while neither a parent nor a scene owns it.
    auto self = Lifecycle::Detach(*this);
    if (parent != nullptr) {
        Lifecycle::AppendChild(*parent, std::move(self));
    } else {
        Lifecycle::AppendRoot(*scene, std::move(self));
    }
    // The new parent may be active where the old one was not, or the reverse, so the state in the
    // hierarchy has to be worked out again.
    Lifecycle::ActivationChanged(*this);
}

SceneObject* SceneObject::root() {
    SceneObject* object = this;
    while (object->_parent != nullptr) object = object->_parent;
    return object;
}

std::vector<SceneObject*> SceneObject::Children() const {
    std::vector<SceneObject*> children;
    children.reserve(_children.size());
    for (const auto& child : _children) children.push_back(child.get());
    return children;
}

SceneObject* SceneObject::GetChild(size_t index) const {
    return index < _children.size() ? _children[index].get() : nullptr;
}

// Inactive children match too. At each level the first child with the name is taken and there is
// no going back: with two children A of which only the second has a B, "A/B" gives null.
SceneObject* SceneObject::FindChild(std::string_view relativePath) const {
    if (relativePath.empty()) return nullptr;
    const SceneObject* current = this;
    for (std::string_view part : SplitPath(relativePath)) {
        const SceneObject* next = nullptr;
        for (const auto& child : current->_children) {
            if (child->name == part) {
                next = child.get();
                break;
            }
        }
        if (next == nullptr) return nullptr;
        current = next;
    }
    return const_cast<SceneObject*>(current);
}

// Built from the object upwards, giving for example "Root/Arm/Hand" without a leading slash.
// Siblings may share a name, so a path need not be unique.
std::string SceneObject::Path() const {
    std::string path = name;
    for (const SceneObject* ancestor = _parent; ancestor != nullptr; ancestor = ancestor->_parent) {
        path = ancestor->name + "/" + path;
    }
    return path;
}

// Null when the type is not registered or is registered without a factory; the other failures
// throw in Attach.
Component* SceneObject::AddComponent(std::string_view typeName) {
    const TypeInfo* info = FieldTable::Find(typeName);
    if (info == nullptr || !info->factory) return nullptr;
    return Attach(info->factory());
}

// A component belongs to one object for good as far as this method goes: one that already has an
// owner is refused, not moved.
Component* SceneObject::Attach(std::shared_ptr<Component> component) {
    if (!component) throw std::invalid_argument("no component to attach");
    if (component->_sceneObject != nullptr) throw std::invalid_argument("the component is attached already");
    if (IsDestroyed()) throw std::logic_error("cannot add a component to a destroyed object");
    if (dynamic_cast<Transform*>(component.get()) != nullptr) {
        throw std::invalid_argument("an object has exactly one Transform, made with it");
    }
    Component* attached = component.get();
    Lifecycle::Attach(*this, std::move(component));
    return attached;
}

// Compares the exact type name, so asking for a base type does not find a derived one. The first
// match in component order wins.
Component* SceneObject::GetComponent(std::string_view typeName) const {
    for (const auto& component : _components) {
        if (!component->IsDestroyed() && component->TypeName() == typeName) return component.get();
    }
    return nullptr;
}

// Returns a snapshot, so callers can go through it while components are added. Destroyed
// components may still be in the member list and are skipped.
std::vector<Component*> SceneObject::Components() const {
    std::vector<Component*> components;
    components.reserve(_components.size());
    for (const auto& component : _components) {
        if (!component->IsDestroyed()) components.push_back(component.get());
    }
    return components;
}

// Moves the whole tree, since only roots belong to a scene's list: called on Hand in
// Root/Arm/Hand, it takes Root and everything below it along.
void SceneObject::DontDestroyOnLoad() {
    if (IsDestroyed()) return;
    SceneObject* top = root();
    Scene* persistent = Lifecycle::RequireEngine().sceneManager().persistentScene();
    if (top->_scene == persistent) return;
    auto owner = Lifecycle::Detach(*top);
    Lifecycle::AppendRoot(*persistent, std::move(owner));
}

bool SceneObject::dontDestroyOnLoad() const {
    Engine* engine = Engine::Current();
    return engine != nullptr && _scene != nullptr && _scene == engine->sceneManager().persistentScene();
}

// True means that at least one behaviour had a handler, whatever came of the call.
bool SceneObject::SendMessage(std::string_view method, const std::string& text) {
    bool delivered = false;
    for (Component* component : Components()) {
        auto* behaviour = dynamic_cast<Behaviour*>(component);
        // Checked again although the snapshot held no destroyed component: a handler called
        // earlier in this loop may have destroyed this one.
        if (behaviour == nullptr || behaviour->IsDestroyed()) continue;
        const Behaviour::MessageHandler* handler = behaviour->FindMessage(method);
        if (handler == nullptr) continue;
        delivered = true;
        auto call = *handler;  // the handler may replace itself
        Lifecycle::Invoke(*behaviour, [&] { call(text); });
    }
    return delivered;
}

// A plain name is searched at every depth, a path only from the roots. "/Root/Arm/Hand" loses its
// first slash and splits into the root name "Root" and the rest "Arm/Hand".
SceneObject* SceneObject::Find(std::string_view nameOrPath) {
    Engine* engine = Engine::Current();
    if (engine == nullptr || nameOrPath.empty()) return nullptr;
    // Decided before the leading slash is removed, so "/Root" still counts as a path and matches
    // roots only, unlike "Root".
    const bool isPath = nameOrPath.find('/') != std::string_view::npos;
    if (isPath && nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
    const size_t slash = nameOrPath.find('/');
    const std::string_view rootName = isPath ? nameOrPath.substr(0, slash) : nameOrPath;
    const std::string_view rest =
        isPath && slash != std::string_view::npos ? nameOrPath.substr(slash + 1) : std::string_view();
    for (Scene* scene : engine->sceneManager().SearchOrder()) {
        for (SceneObject* root : scene->GetRootObjects()) {
            // Nothing below an inactive root can be active, so its whole tree is skipped.
            if (!root->activeInHierarchy()) continue;
            if (!isPath) {
                if (SceneObject* found = FindNamed(*root, nameOrPath)) return found;
                continue;
            }
            if (root->name != rootName) continue;
            if (rest.empty()) return root;
            SceneObject* found = root->FindChild(rest);
            // A miss or an inactive match does not end the search: another root of the same name,
            // perhaps in a later scene, may still have the path.
            if (found != nullptr && found->activeInHierarchy()) return found;
        }
    }
    return nullptr;
}

void SceneObject::DestroyNow() {
    Lifecycle::DestroyObject(*this);
}

// The test is a plain function pointer, so it cannot capture state. Results follow the search
// order of the scenes, and without an engine the list is empty.
std::vector<Component*> FindComponentsIf(bool includeInactive, bool (*matches)(const Component&)) {
    std::vector<Component*> found;
    Engine* engine = Engine::Current();
    if (engine == nullptr) return found;
    for (Scene* scene : engine->sceneManager().SearchOrder()) {
        for (SceneObject* root : scene->GetRootObjects()) {
            root->VisitTree(includeInactive, [&](const SceneObject& object) {
                for (Component* component : object.Components()) {
                    if (matches(*component)) found.push_back(component);
                }
                // Goes on after a match too, as every matching component is wanted.
                return true;
            });
        }
    }
    return found;
}

}  // namespace rovane::engine
