/*
 * Checks scene and prefab documents and collects the problems as lines of text, so one run can
 * show many of them. CheckProject finds the documents below Assets and CheckDocument takes a
 * single text; both make one DocumentCheck per document, whose Run parses it, checks its structure
 * and then visits each component. Component types and fields are compared with the engine's field
 * table, while bound classes and their members are put to the callbacks hasClass and checkField
 * when these are set. The object ids are gathered before the first component is checked, because a
 * reference may point to an object further down.
 */
#include "tools/build/content_validator.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>

#include "assets/asset_kind.h"
#include "base/files.h"
#include "base/format.h"
#include "engine/assets/asset.h"
#include "engine/core/field_table.h"
#include "engine/rendering/sprite.h"
#include "engine/scene/scene_format.h"

namespace rovane::tools {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The binder's stored form while the field table does not have it yet, in
// declaration order.
const std::vector<std::string>& BinderFields() {
    static const std::vector<std::string> FIELDS = {ContentValidator::BINDER_FIELD};
    return FIELDS;
}
// The names a binding record may hold. They serve both the check and the list shown in its
// message, which keeps this order.
const std::vector<std::string>& BindingRecordFields() {
    static const std::vector<std::string> FIELDS = {"Namespace",         "Class",          "ActiveAfter",
                                                    "RequireBindFields", "UseConstructor", "Fields"};
    return FIELDS;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The number of single-character edits between two names (small names only).
size_t Distance(const std::string& a, const std::string& b) {
    // One row of the edit distance table, reused for each character of `a`: after step i, row[j]
    // is the cost of turning the first i characters of `a` into the first j of `b`. Letter case is
    // ignored, so "text" and "Text" have the distance 0.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            // At this point row[j] is still the value from the row above, row[j - 1] is already
            // new, and `diagonal` is the old row[j - 1]. They stand for removing, adding and
            // replacing a character. `above` saves row[j] first, because the next column needs it
            // as its diagonal.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// " (did you mean X?)" when one of `names` is close to `name`.
std::string Suggestion(const std::string& name, const std::vector<std::string>& names) {
    std::string best;
    // One more than the largest distance accepted. "Colour" is 1 away from "Color" and is
    // suggested; a name 3 edits away is not. With equal distances the first candidate stays.
    size_t bestDistance = 3;
    for (const auto& candidate : names) {
        const size_t distance = Distance(name, candidate);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best.empty() ? std::string() : base::Format(" (did you mean {0}?)", best);
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "none" : text;
}

// The names that an unknown type is compared with. Record types are left out, since they cannot
// stand as components.
std::vector<std::string> ComponentTypeNames() {
    std::vector<std::string> names;
    for (const auto& name : engine::FieldTable::TypeNames()) {
        const engine::TypeInfo* info = engine::FieldTable::Find(name);
        if (info != nullptr && info->IsComponent()) names.push_back(name);
    }
    // The binder is a valid type even when the field table lacks it, so it must stay among the
    // suggestions.
    if (engine::FieldTable::Find(ContentValidator::BINDER_TYPE) == nullptr)
        names.push_back(ContentValidator::BINDER_TYPE);
    // Suggestion keeps the first of equally close names, so the sorting also makes its choice
    // independent of the table's order.
    std::sort(names.begin(), names.end());
    return names;
}

// The kinds whose stored value points to an object of the same document through its "ref" id.
bool IsReferenceKind(engine::FieldKind kind) {
    return kind == engine::FieldKind::ObjectReference || kind == engine::FieldKind::ComponentReference;
}

// Checks one document, collecting "FILE: PLACE: what" lines.
class DocumentCheck {
  public:
    // `project`: the folder that asset references are looked up in; empty:
    // they are not checked.
    DocumentCheck(const ContentValidator& validator, std::string file, std::vector<std::string>& problems,
                  std::string project = {})
        : _validator(validator), _file(std::move(file)), _problems(problems), _project(std::move(project)) {}

    // A parse error or a structure error gives one line and ends the check. The code after
    // Validate relies on that: it reads "objects", "id" and the component "type" without testing
    // them.
    void Run(const std::string& text) {
        json document;
        try {
            document = json::parse(text);
        } catch (const json::parse_error& error) {
            ReportParseError(error);
            return;
        }
        try {
            engine::SceneFormat::Validate(document);
        } catch (const engine::SceneFormatError& error) {
            _problems.push_back(base::Format("{0}: {1}", _file, error.what()));
            return;
        }
        const json& objects = document["objects"];
        std::map<int64_t, const json*> byId;
        // The pointers lead into `document`, which stays unchanged until Run returns.
        for (const auto& object : objects) byId[object["id"].get<int64_t>()] = &object;
        // Complete before the loop below, so that a reference to a later object is not taken for a
        // missing one.
        for (const auto& [id, object] : byId) _ids.insert(id);
        for (size_t i = 0; i < objects.size(); ++i) {
            const json& object = objects[i];
            const std::string path = ObjectPath(object, byId);
            auto components = object.find("components");
            if (components == object.end() || components->is_null()) continue;
            for (size_t j = 0; j < components->size(); ++j) {
                // The place gives both names and indexes, because names may repeat: object 7
                // "Canvas/Title" (objects[2]), component Text (components[0]).
                CheckComponent(
                    (*components)[j],
                    base::Format("object {0} \"{1}\" (objects[{2}]), component {3} (components[{4}])",
                                 object["id"].get<int64_t>(), path, i,
                                 (*components)[j]["type"].get<std::string>(), j));
            }
        }
    }

  private:
    void Report(const std::string& place, const std::string& what) {
        _problems.push_back(base::Format("{0}: {1}: {2}", _file, place, what));
    }

    void ReportParseError(const json::parse_error& error) {
        // "[json.exception.parse_error.101] parse error at line 3, column 17: syntax error ..."
        static const std::regex FORM(R"(line (\d+), column (\d+): (.*)$)");
        const std::string message = error.what();
        std::smatch match;
        // Moves the position to the front in the FILE:LINE:COLUMN form, for example
        // "main.scene:3:17: not valid JSON: syntax error ...". A message without a position is
        // shown whole.
        if (std::regex_search(message, match, FORM)) {
            _problems.push_back(base::Format("{0}:{1}:{2}: not valid JSON: {3}", _file, match[1].str(),
                                             match[2].str(), match[3].str()));
        } else {
            _problems.push_back(base::Format("{0}: not valid JSON: {1}", _file, message));
        }
    }

    // Builds the path of names from the root down to the object. The walk goes upwards, so the
    // names are collected in reverse and joined from the back.
    static std::string ObjectPath(const json& object, const std::map<int64_t, const json*>& byId) {
        std::vector<std::string> names;
        const json* current = &object;
        // The limit ends the walk when parents form a loop. Without a loop it is never reached,
        // since a chain cannot have more objects than the document.
        for (size_t steps = 0; current != nullptr && steps <= byId.size(); ++steps) {
            names.push_back(current->value("name", std::string()));
            auto parent = current->find("parent");
            // A missing parent or one that is not an integer counts as 0, which ends the walk like
            // a root; so does an id that no object has.
            const int64_t parentId =
                parent != current->end() && parent->is_number_integer() ? parent->get<int64_t>() : 0;
            auto found = byId.find(parentId);
            current = parentId != 0 && found != byId.end() ? found->second : nullptr;
        }
        std::string path;
        // The slash is added only once there is text, so an unnamed root leaves no leading slash:
        // "" above "Title" gives "Title".
        for (auto name = names.rbegin(); name != names.rend(); ++name)
            path += (path.empty() ? "" : "/") + *name;
        return path;
    }

    // Sends the component to the check that fits its type. An unknown type or a record type gets
    // one line and no field checks, as there is nothing to compare its fields with.
    void CheckComponent(const json& component, const std::string& place) {
        const std::string type = component["type"].get<std::string>();
        auto storedFields = component.find("fields");
        // Missing fields, or fields that are not an object, become an empty object, so the checks
        // below need no test of their own.
        const json fields =
            storedFields != component.end() && storedFields->is_object() ? *storedFields : json::object();
        const engine::TypeInfo* info = engine::FieldTable::Find(type);
        // Once the field table knows the binder, it goes through CheckFields like the other
        // components and the fixed names are not used.
        if (info == nullptr && type == ContentValidator::BINDER_TYPE) {
            CheckBinderFallback(fields, place);
        } else if (info == nullptr) {
            Report(place, base::Format("unknown component type \"{0}\"{1}", type,
                                       Suggestion(type, ComponentTypeNames())));
            return;
        } else if (!info->IsComponent()) {
            Report(place, base::Format("\"{0}\" is a record type, not a component type", type));
            return;
        } else {
            CheckFields(*info, fields, place);
        }
        // Runs after either way of checking the binder's fields, since neither of them looks up
        // the bound classes.
        if (type == ContentValidator::BINDER_TYPE) CheckBoundClasses(fields, place);
    }

    void CheckFields(const engine::TypeInfo& info, const json& fields, const std::string& place) {
        std::vector<std::string> known;
        for (const auto& field : info.fields) known.push_back(field.name);
        // A fresh instance to read the values into: a value that does not fit
        // its field fails here as it would be skipped on a device.
        std::shared_ptr<engine::Component> probe = info.factory ? info.factory() : nullptr;
        // `probe` stays alive for the whole loop because `owner` is taken from it. A type without
        // a factory has no owner; its values are then not tried, but names and references still
        // are.
        void* owner = probe ? info.ownerOf(*probe) : nullptr;
        for (const auto& [name, value] : fields.items()) {
            const engine::FieldInfo* field = info.FindField(name);
            if (field == nullptr) {
                Report(place, base::Format("unknown field \"{0}\" of {1}{2}; its fields: {3}", name,
                                           info.name, Suggestion(name, known), Joined(known)));
                // Without a field description there is no kind to check the value against.
                continue;
            }
            if (owner != nullptr) {
                try {
                    field->read(owner, value, nullptr);
                } catch (const engine::FieldError& error) {
                    Report(place, base::Format("field {0} ({1}): {2}", name,
                                               engine::FieldKindName(field->kind), error.what()));
                    // A value that cannot be read gets this one line; checking its references as
                    // well would add lines about the same mistake.
                    continue;
                }
            }
            CheckReferences(*field, value, place);
            if (field->kind == engine::FieldKind::AssetReference) CheckAsset(*field, value, place);
        }
    }

    // An asset reference names a file of the project that becomes an asset
    // of the type it asks for; a sprite's picture must decode.
    void CheckAsset(const engine::FieldInfo& field, const json& value, const std::string& place) {
        // CheckDocument passes no project folder, so asset references are checked only for whole
        // projects.
        if (_project.empty() || !value.is_object()) return;
        const std::string path = value.value("asset", std::string());
        const std::string wanted = value.value("type", std::string());
        // An empty path is a reference that was left unset, which is allowed.
        if (path.empty()) return;
        // Folds ".." by text alone, without touching the disk. "Assets/a/../b.png" becomes
        // "Assets/b.png" and is looked up, while "Assets/../../b.png" becomes "../b.png", which
        // leads out of the project and is reported like a missing file.
        const fs::path relative = fs::path(path).lexically_normal();
        const bool inside = !relative.is_absolute() && !relative.empty() && *relative.begin() != "..";
        std::optional<std::string> bytes;
        if (inside) bytes = base::ReadFile((fs::path(_project) / relative).string());
        if (!bytes) {
            Report(place, base::Format("field {0} refers to the asset {1}, which the project does not have",
                                       field.name, path));
            return;
        }
        // The type comes from the path and the bytes together. An empty result counts as a
        // mismatch too, and the message then calls it a data asset without a class.
        const std::optional<std::string> stored = assets::AssetKind::TypeFor(path, *bytes);
        if (!stored || !engine::Asset::TypeMatches(*stored, wanted)) {
            Report(place,
                   base::Format("field {0} refers to the asset {1}, which is a {2}, not a {3}", field.name,
                                path, stored ? *stored : std::string("data asset without a class"), wanted));
            return;
        }
        // The type found in the file decides, not the one asked for. The decoded sprite is thrown
        // away; only the error matters.
        if (*stored == engine::AssetTypes::SPRITE) {
            try {
                engine::Sprite::FromPng(path, *bytes);
            } catch (const std::runtime_error& error) {
                Report(place, base::Format("field {0}: {1}", field.name, error.what()));
            }
        }
    }

    void CheckReferences(const engine::FieldInfo& field, const json& value, const std::string& place) {
        // Values without an integer "ref" are passed over in silence: this check is only about ids
        // that lead nowhere.
        auto check = [&](const json& reference) {
            if (!reference.is_object()) return;
            auto id = reference.find("ref");
            if (id == reference.end() || !id->is_number_integer()) return;
            if (_ids.count(id->get<int64_t>()) == 0) {
                Report(place,
                       base::Format("field {0} refers to the object id {1}, which the document does not have",
                                    field.name, id->get<int64_t>()));
            }
        };
        if (IsReferenceKind(field.kind)) check(value);
        // The list itself has no reference kind, so its elements are tested by their own kind, one
        // by one.
        if (field.kind == engine::FieldKind::List && IsReferenceKind(field.elementKind) && value.is_array()) {
            for (const auto& element : value) check(element);
        }
    }

    // The binder's documented stored form, while the field table lacks it.
    void CheckBinderFallback(const json& fields, const std::string& place) {
        const std::vector<std::string>& binderFields = BinderFields();
        const std::vector<std::string>& recordFields = BindingRecordFields();
        // An unknown name does not stop the check, so the records below are looked at as well.
        for (const auto& [name, value] : fields.items()) {
            if (!Contains(binderFields, name)) {
                Report(place, base::Format("unknown field \"{0}\" of {1}{2}; its fields: {3}", name,
                                           ContentValidator::BINDER_TYPE, Suggestion(name, binderFields),
                                           Joined(binderFields)));
            }
        }
        auto records = fields.find(ContentValidator::BINDER_FIELD);
        // A binder without records is valid; it binds nothing.
        if (records == fields.end()) return;
        if (!records->is_array()) {
            Report(place, base::Format("field {0}: expected an array of binding records",
                                       ContentValidator::BINDER_FIELD));
            return;
        }
        // Looks at names and JSON types only. What the entries of "Fields" hold is left to
        // CheckFieldRecord.
        for (size_t i = 0; i < records->size(); ++i) {
            const json& record = (*records)[i];
            const std::string at = base::Format("{0}, {1}[{2}]", place, ContentValidator::BINDER_FIELD, i);
            if (!record.is_object()) {
                Report(at, "a binding record is an object");
                continue;
            }
            for (const auto& [name, value] : record.items()) {
                // The unknown names are sorted out first, so the branches below only have to test
                // the value of a name they know.
                if (!Contains(recordFields, name)) {
                    Report(at, base::Format("unknown field \"{0}\" of a binding record{1}; its fields: {2}",
                                            name, Suggestion(name, recordFields), Joined(recordFields)));
                } else if ((name == "Namespace" || name == "Class") && !value.is_string()) {
                    Report(at, base::Format("field {0}: expected a string", name));
                } else if ((name == "ActiveAfter" || name == "RequireBindFields" ||
                            name == "UseConstructor") &&
                           !value.is_boolean()) {
                    Report(at, base::Format("field {0}: expected true or false", name));
                } else if (name == "Fields" && !value.is_array()) {
                    Report(at, "field Fields: expected an array");
                }
            }
        }
    }

    // Asks whether the game assembly has the classes the binder names, and goes on to their
    // members. Records of the wrong form are skipped without a line, as the form belongs to the
    // field checks that ran before.
    void CheckBoundClasses(const json& fields, const std::string& place) {
        if (!_validator.hasClass) return;
        auto records = fields.find(ContentValidator::BINDER_FIELD);
        if (records == fields.end() || !records->is_array()) return;
        for (size_t i = 0; i < records->size(); ++i) {
            const json& record = (*records)[i];
            if (!record.is_object()) continue;
            const std::string at = base::Format("{0}, {1}[{2}]", place, ContentValidator::BINDER_FIELD, i);
            auto nameSpace = record.find("Namespace");
            auto className = record.find("Class");
            // A record without a namespace has the default one.
            const std::string ns = nameSpace == record.end() ? "HotUpdateScripts"
                                   : nameSpace->is_string()  ? nameSpace->get<std::string>()
                                                             : std::string();
            const std::string cls = className != record.end() && className->is_string()
                                        ? className->get<std::string>()
                                        : std::string();
            // A missing class, one that is not a string and an empty one all arrive here as empty
            // text.
            if (cls.empty()) {
                Report(at, "the binding record names no class (\"Class\" is empty)");
                continue;
            }
            const std::string full = ContentValidator::BoundClassName(ns, cls);
            if (!_validator.hasClass(full)) {
                Report(at, base::Format("binds the class {0}, which the game assembly does not have", full));
                // Members cannot be looked up in a class that does not exist, so its field records
                // are not visited.
                continue;
            }
            auto require = record.find("RequireBindFields");
            auto fieldRecords = record.find("Fields");
            // Without RequireBindFields the binder does not read the records.
            if (require == record.end() || !require->is_boolean() || !require->get<bool>()) continue;
            if (fieldRecords == record.end() || !fieldRecords->is_array()) continue;
            for (size_t k = 0; k < fieldRecords->size(); ++k) {
                CheckFieldRecord((*fieldRecords)[k], full, base::Format("{0}, Fields[{1}]", at, k));
            }
        }
    }

    // One `_ClassField` of a record that binds the class `full`.
    void CheckFieldRecord(const json& field, const std::string& full, const std::string& at) {
        if (!field.is_object()) {
            Report(at, "a field record is an object");
            return;
        }
        auto sceneObject = field.find("sceneObject");
        // This problem does not end the check, so a record can get a line for its object and
        // another for its type, name or value. From here on, the first problem ends the check of
        // the record.
        if (sceneObject != field.end() && sceneObject->is_object()) {
            auto id = sceneObject->find("ref");
            if (id != sceneObject->end() && id->is_number_integer() && _ids.count(id->get<int64_t>()) == 0) {
                Report(at, base::Format(
                               "field sceneObject refers to the object id {0}, which the document does not "
                               "have",
                               id->get<int64_t>()));
            }
        }
        auto kind = field.find("fieldType");
        auto name = field.find("fieldName");
        auto value = field.find("value");
        // The kind must be stored as a whole number: "2" and 2.0 are both refused. A missing kind
        // is shown as "nothing".
        if (kind == field.end() || !kind->is_number_integer()) {
            Report(at, base::Format(
                           "field fieldType: expected the number of a value kind (0 Short, 1 UShort, 2 Int, "
                           "3 UInt, 4 Long, 5 ULong, 6 Float, 7 Decimal, 8 Double, 9 String, 10 Bool, "
                           "11 SceneObject, 12 EngineComponent, 13 HotUpdateResource), found {0}",
                           kind == field.end() ? std::string("nothing") : kind->dump()));
            return;
        }
        if (name == field.end() || !name->is_string()) {
            Report(at, "field fieldName: expected the name of a member");
            return;
        }
        // Null is accepted and means the same as a missing value: both reach checkField as empty
        // text.
        if (value != field.end() && !value->is_string() && !value->is_null()) {
            Report(at, base::Format("field value: expected a string, found {0}", value->dump()));
            return;
        }
        // The range test and the member check below run only when a checkField callback is set.
        if (!_validator.checkField) return;
        const std::string text = value != field.end() && value->is_string() ? value->get<std::string>() : "";
        const int64_t number = kind->get<int64_t>();
        // Tested while the number still has 64 bits, so the cast to int below cannot turn a large
        // number into a valid kind.
        if (number < 0 || number > 13) {
            Report(at, base::Format("field fieldType: there is no value kind {0} (0 to 13)", number));
            return;
        }
        // The callback returns a description of the problem, or nothing when the member takes the
        // value.
        if (auto problem =
                _validator.checkField(full, name->get<std::string>(), static_cast<int>(number), text)) {
            Report(at, base::Format("field {0}: {1}", name->get<std::string>(), *problem));
        }
    }

    const ContentValidator& _validator;
    std::string _file;
    // The caller's list, which must outlive this object. CheckProject passes the same one for each
    // document, so the lines follow the order of the documents.
    std::vector<std::string>& _problems;
    // Empty when asset references are not to be checked.
    std::string _project;
    // The ids of the objects in the document, filled by Run. They are not cleared, so an instance
    // serves for one document only.
    std::set<int64_t> _ids;
};

}  // namespace

std::string ContentValidator::BoundClassName(const std::string& nameSpace, const std::string& className) {
    // The dot is left out for a class without a namespace: "" and "Game" give "Game".
    return nameSpace.empty() ? className : nameSpace + "." + className;
}

std::vector<std::string> ContentValidator::CheckDocument(const std::string& shownPath,
                                                         const std::string& text) const {
    std::vector<std::string> problems;
    // `shownPath` only heads the lines and is never opened. Without a project folder, asset
    // references are not looked up.
    DocumentCheck(*this, shownPath, problems).Run(text);
    return problems;
}

std::vector<std::string> ContentValidator::CheckProject(const std::string& projectFolder) const {
    const fs::path assetsFolder = fs::path(projectFolder) / "Assets";
    std::vector<std::string> documents;
    // A project without an Assets folder has no documents and therefore no problems.
    if (fs::is_directory(assetsFolder)) {
        for (auto it = fs::recursive_directory_iterator(assetsFolder);
             it != fs::recursive_directory_iterator(); ++it) {
            const std::string leaf = it->path().filename().string();
            if (!leaf.empty() && leaf.front() == '.') {
                // Skipping the entry alone would not be enough: the iterator would still go down
                // into a hidden folder at its next step.
                if (it->is_directory()) it.disable_recursion_pending();
                continue;
            }
            const std::string extension = it->path().extension().string();
            // The extension must match exactly, with its case, so "Main.SCENE" is not picked up.
            if (it->is_regular_file() && (extension == ".scene" || extension == ".prefab")) {
                documents.push_back(it->path().generic_string());
            }
        }
    }
    // The order of a folder walk is not defined; sorting keeps the report the same from run to
    // run.
    std::sort(documents.begin(), documents.end());
    std::vector<std::string> problems;
    for (const auto& path : documents) {
        auto text = base::ReadFile(path);
        if (!text) {
            problems.push_back(base::Format("{0}: cannot be read", path));
            // An unreadable document gets its line and the others are still checked.
            continue;
        }
        // The lines show the path as found below `projectFolder`, so a relative project folder
        // gives relative paths.
        DocumentCheck(*this, path, problems, projectFolder).Run(*text);
    }
    return problems;
}

}  // namespace rovane::tools
