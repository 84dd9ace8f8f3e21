/*
 * Turns object trees into a JSON document and back, with references between objects carried as
 * integer ids. Reading runs in fixed stages: Parse checks the document's form before anything is
 * created, then Read makes the objects, links them, settles their active state, attaches
 * components and fills in fields last. Writing first numbers every object, then writes each one,
 * so that a reference can name an object that comes later. Ids above zero belong to the document
 * and 0 means no parent, which leaves negative ids to the caller's outside lookups.
 */
#include "engine/scene/scene_format.h"

#include <unordered_map>
#include <unordered_set>

#include "base/format.h"
#include "base/log.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/lifecycle.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace rovane::engine {

namespace {

// One parsed component. `fields` points into the JSON document and is not a copy, so the document
// must outlive the entry; null means there are no values to read.
struct ComponentEntry {
    std::string type;
    bool enabled = true;
    const nlohmann::json* fields = nullptr;
};

// One parsed object, still without a live counterpart. A `parent` of 0 marks a root, which is why
// 0 is refused as an id.
struct ObjectEntry {
    int64_t id = 0;
    std::string name;
    bool active = true;
    int64_t parent = 0;
    bool dontDestroy = false;
    std::vector<ComponentEntry> components;
};

// "enabled" belongs to behaviours and colliders; other components are always on.
void SetEnabled(Component& component, bool enabled) {
    if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) behaviour->SetEnabled(enabled);
    if (auto* collider = dynamic_cast<Collider*>(&component)) collider->enabled = enabled;
}

// The counterpart of SetEnabled: a component without such a switch reports true, so Write has a
// value for each.
bool IsEnabled(const Component& component) {
    if (const auto* behaviour = dynamic_cast<const Behaviour*>(&component)) return behaviour->enabled();
    if (const auto* collider = dynamic_cast<const Collider*>(&component)) return collider->enabled;
    return true;
}

// An identity transform is what every object starts with: not written.
bool IsIdentity(const Transform& transform) {
    return transform.localPosition == Vector3::zero() && transform.localRotation == Quaternion::identity() &&
           transform.localScale == Vector3::one();
}

[[noreturn]] void Fail(const std::string& text) {
    throw SceneFormatError(text);
}

// A missing key and an explicit null both give the fallback. Any other type is refused, so 1 does
// not pass for true; `id` serves the error text only.
bool OptionalBool(const nlohmann::json& object, const char* key, bool fallback, int64_t id) {
    auto value = object.find(key);
    if (value == object.end() || value->is_null()) return fallback;
    if (!value->is_boolean()) Fail(base::Format("object {0}: \"{1}\" is not true or false", id, key));
    return value->get<bool>();
}

// Reads the entries in document order, which later decides the order of siblings. It creates no
// scene objects, so a throw from here leaves the scenes untouched.
std::vector<ObjectEntry> Parse(const nlohmann::json& document) {
    if (!document.is_object()) Fail("an object-tree document is a JSON object");
    auto objects = document.find("objects");
    if (objects == document.end() || !objects->is_array()) Fail("the document has no \"objects\" array");

    std::vector<ObjectEntry> entries;
    std::unordered_set<int64_t> ids;
    entries.reserve(objects->size());
    ids.reserve(objects->size());
    for (const auto& object : *objects) {
        if (!object.is_object()) Fail("an entry of \"objects\" is not an object");
        ObjectEntry entry;
        auto id = object.find("id");
        if (id == object.end() || !id->is_number_integer() || id->get<int64_t>() <= 0) {
            Fail("an object has no positive integer \"id\"");
        }
        entry.id = id->get<int64_t>();
        // insert reports false in `second` when the id was there already.
        if (!ids.insert(entry.id).second) Fail(base::Format("the id {0} is used twice", entry.id));
        auto name = object.find("name");
        // A missing name leaves the name empty, but a null is refused here, unlike in the other
        // optional members.
        if (name != object.end()) {
            if (!name->is_string()) Fail(base::Format("object {0}: \"name\" is not a text", entry.id));
            entry.name = name->get<std::string>();
        }
        entry.active = OptionalBool(object, "active", true, entry.id);
        entry.dontDestroy = OptionalBool(object, "dontDestroy", false, entry.id);
        auto parent = object.find("parent");
        // Missing, null and 0 all mean a root.
        if (parent != object.end() && !parent->is_null()) {
            if (!parent->is_number_integer() || parent->get<int64_t>() < 0) {
                Fail(base::Format("object {0}: \"parent\" is not an id", entry.id));
            }
            entry.parent = parent->get<int64_t>();
        }
        auto components = object.find("components");
        if (components != object.end() && !components->is_null()) {
            if (!components->is_array())
                Fail(base::Format("object {0}: \"components\" is not an array", entry.id));
            entry.components.reserve(components->size());
            for (const auto& component : *components) {
                if (!component.is_object())
                    Fail(base::Format("object {0}: a component is not an object", entry.id));
                auto type = component.find("type");
                if (type == component.end() || !type->is_string()) {
                    Fail(base::Format("object {0}: a component has no \"type\" text", entry.id));
                }
                ComponentEntry parsed;
                parsed.type = type->get<std::string>();
                parsed.enabled = OptionalBool(component, "enabled", true, entry.id);
                auto fields = component.find("fields");
                if (fields != component.end() && !fields->is_null()) {
                    if (!fields->is_object())
                        Fail(base::Format("object {0}: \"fields\" is not an object", entry.id));
                    parsed.fields = &*fields;
                }
                entry.components.push_back(std::move(parsed));
            }
        }
        entries.push_back(std::move(entry));
    }

    // Every parent exists and no chain of parents loops.
    std::unordered_map<int64_t, int64_t> parentOf;
    parentOf.reserve(entries.size());
    for (const auto& entry : entries) parentOf[entry.id] = entry.parent;
    for (const auto& entry : entries) {
        if (entry.parent != 0 && parentOf.count(entry.parent) == 0) {
            Fail(base::Format("object {0}: the parent {1} is not in the document", entry.id, entry.parent));
        }
        int64_t current = entry.parent;
        for (size_t steps = 0; current != 0; ++steps) {
            // The second test finds a loop through this object. The step limit finds one further
            // up: with parents 1 to 2, 2 to 3 and 3 to 2, the walk from 1 never meets 1 again and
            // ends once it has taken more steps than there are entries.
            if (steps > entries.size() || current == entry.id) {
                Fail(base::Format("object {0}: its parents form a loop", entry.id));
            }
            current = parentOf[current];
        }
    }
    return entries;
}

}  // namespace

// Runs the same parsing as Read and drops the result, so it needs no engine. Component types are
// not looked up, so an unregistered one passes here.
void SceneFormat::Validate(const nlohmann::json& document) {
    Parse(document);
}

std::vector<SceneObject*> SceneFormat::Read(const nlohmann::json& document, SceneObject* parent,
                                            const ObjectResolver& outside) {
    // Comes first so that a malformed document throws before an object exists.
    const std::vector<ObjectEntry> entries = Parse(document);
    Engine& engine = Lifecycle::RequireEngine();
    if (parent != nullptr && parent->IsDestroyed())
        throw std::invalid_argument("the parent object was destroyed");

    // Holds back the waking of behaviours until this function ends, when links, components and
    // field values are all in place. It is declared before `made` and so closes after that map is
    // gone; by then the hierarchy holds the objects.
    Lifecycle::WakeBatch batch;
    std::unordered_map<int64_t, std::shared_ptr<SceneObject>> made;
    made.reserve(entries.size());
    for (const auto& entry : entries) {
        auto object = std::make_shared<SceneObject>(entry.name);
        Lifecycle::SetActiveSelfQuietly(*object, entry.active);
        made.emplace(entry.id, std::move(object));
    }
    // Siblings keep document order; parents may come after their children.
    std::vector<SceneObject*> roots;
    Scene* scene = engine.sceneManager().CreationScene();
    for (const auto& entry : entries) {
        const auto& object = made.at(entry.id);
        if (entry.parent != 0) {
            Lifecycle::AppendChild(*made.at(entry.parent), object);
        } else {
            // Collects the document's own roots, including those that are about to be placed under
            // `parent`.
            roots.push_back(object.get());
            if (parent != nullptr) {
                Lifecycle::AppendChild(*parent, object);
            } else {
                Lifecycle::AppendRoot(*scene, object);
            }
        }
    }
    // Settle the hierarchy flags before any component exists: no events yet.
    for (SceneObject* root : roots) Lifecycle::SettleActivation(*root);

    // Ids of this document win; `outside` is asked only about the others, such as the negative
    // ones. Without it an unknown id gives null.
    ObjectResolver resolve = [&](int64_t id) -> SceneObject* {
        auto found = made.find(id);
        if (found != made.end()) return found->second.get();
        return outside ? outside(id) : nullptr;
    };
    // Field values wait here until all components are attached, so that a reference met in
    // ReadFields can lead to an object or component listed later.
    std::vector<std::pair<Component*, const nlohmann::json*>> toRead;
    toRead.reserve(entries.size());
    for (const auto& entry : entries) {
        SceneObject& object = *made.at(entry.id);
        for (const auto& component : entry.components) {
            const TypeInfo* info = FieldTable::Find(component.type);
            // An object already has its transform, so none is created or attached; the "enabled"
            // value of such an entry is not used.
            if (info != nullptr && info->type == typeid(Transform)) {
                // The object's own transform takes the values.
                if (component.fields != nullptr) toRead.emplace_back(object.transform(), component.fields);
                continue;
            }
            // An unknown type costs only that component, not the whole load. A type that is known
            // but has no factory is treated the same.
            if (info == nullptr || !info->factory) {
                base::Debug::LogWarning(
                    base::Format("The component type {0} on the object {1} is not registered; "
                                 "the component was skipped",
                                 component.type, entry.name));
                continue;
            }
            std::shared_ptr<Component> created = info->factory();
            // Set before Attach, so the component joins its object in its stored state.
            SetEnabled(*created, component.enabled);
            Component* attached = object.Attach(std::move(created));
            // `created` was moved away above, so the pointer that Attach returned is used.
            if (component.fields != nullptr) toRead.emplace_back(attached, component.fields);
        }
    }
    for (auto& [component, fields] : toRead) ReadFields(*component, *fields, resolve);
    // Left until the hierarchy and the fields are complete.
    for (const auto& entry : entries) {
        if (entry.dontDestroy) made.at(entry.id)->DontDestroyOnLoad();
    }
    return roots;  // the batch wakes the behaviours as it closes
}

nlohmann::json SceneFormat::Write(const std::vector<const SceneObject*>& roots,
                                  const ObjectIdLookup& outside) {
    std::unordered_map<const SceneObject*, int64_t> ids;
    std::vector<const SceneObject*> order;
    // Numbers a tree depth first, each parent before its children: A with children B and C, and D
    // under B, gives A 1, B 2, D 3, C 4. A std::function, because the lambda has to call itself by
    // name.
    std::function<void(const SceneObject&)> number = [&](const SceneObject& object) {
        // An object can be met twice when `roots` lists it again or lists both it and an ancestor;
        // it keeps its first id and is written once.
        if (ids.count(&object) != 0) return;
        ids.emplace(&object, static_cast<int64_t>(order.size()) + 1);
        order.push_back(&object);
        for (SceneObject* child : object.Children()) number(*child);
    };
    for (const SceneObject* root : roots) {
        if (root != nullptr) number(*root);
    }
    // Objects being written use their new ids. Others go to `outside`, and without one they have
    // no id.
    ObjectIdLookup lookup = [&](const SceneObject& object) -> std::optional<int64_t> {
        auto found = ids.find(&object);
        if (found != ids.end()) return found->second;
        return outside ? outside(object) : std::nullopt;
    };

    nlohmann::json objects = nlohmann::json::array();
    for (const SceneObject* object : order) {
        const SceneObject* parent = object->parent();
        // An object whose parent is not being written becomes a root of the document. A child
        // copied alone therefore gets parent 0, although it has a parent in its scene.
        const bool isRoot = parent == nullptr || ids.count(parent) == 0;
        nlohmann::json components = nlohmann::json::array();
        for (Component* component : object->Components()) {
            const std::string type = component->TypeName();
            // Without a type name Read would have nothing to look up. An identity transform can be
            // left out because Read starts from a new object's own transform.
            if (type.empty() || (component == object->transform() && IsIdentity(*object->transform())))
                continue;
            components.push_back({{"type", type},
                                  {"enabled", IsEnabled(*component)},
                                  {"fields", WriteFields(*component, lookup)}});
        }
        // The flag is written as true for roots of the document only; an object inside a written
        // tree gets false whatever its own state.
        objects.push_back({{"id", ids.at(object)},
                           {"name", object->name},
                           {"active", object->activeSelf()},
                           {"parent", isRoot ? 0 : ids.at(parent)},
                           {"dontDestroy", isRoot && object->dontDestroyOnLoad()},
                           {"components", std::move(components)}});
    }
    return {{"objects", std::move(objects)}};
}

// Passes on the live roots only, so objects already destroyed but still held by the scene are not
// written.
nlohmann::json SceneFormat::Write(const Scene& scene) {
    std::vector<const SceneObject*> roots;
    for (SceneObject* root : scene.GetRootObjects()) roots.push_back(root);
    return Write(roots);
}

}  // namespace rovane::engine
