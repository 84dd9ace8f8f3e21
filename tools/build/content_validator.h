// Checks a content project's scenes and prefabs before they are packed, so
// that a mistake fails the build with its file and place instead of a warning
// on a device: a document that is not valid JSON (its line and column), an
// object tree that cannot be read (ids, parents), a component type or a
// stored field that the field table does not know, a value that does not fit
// its field, a reference to an object id the document lacks, and a binding
// record (component type "ClassBind", field "ScriptsToBind") that names a
// class the game assembly does not have, and the field records of a record
// that fills members (`RequireBindFields`): a kind that is not one of the
// value kinds' numbers, a member the class lacks, a value its kind cannot
// read or that its member cannot hold, a `sceneObject` reference to an
// object id the document lacks; and, in a project, an asset
// reference (a sprite renderer's or an image's "sprite") to a file the project
// lacks, to a file of another asset type, or to a PNG that does not decode.
//
// Known types and fields come from the field table, so a type is known once
// it is registered. Until the class binder registers "ClassBind", its stored
// form is known here by its documented fields: "ScriptsToBind", a list of
// records of "Namespace", "Class", "ActiveAfter", "RequireBindFields",
// "UseConstructor" and "Fields". The bound-class check reads that stored form
// either way. Any thread; reads files only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rovane::tools {

class ContentValidator {
  public:
    static constexpr const char* BINDER_TYPE = "ClassBind";
    static constexpr const char* BINDER_FIELD = "ScriptsToBind";

    // True when the game assembly has a class of this full name; null: bound
    // classes are not checked.
    std::function<bool(const std::string& fullName)> hasClass;
    // Why a field record (`fieldType` number, `fieldName`, `value`) would not
    // fill its member of the class `fullName` (which the assembly has), or
    // none when it would; null: members and kinds are not checked.
    std::function<std::optional<std::string>(const std::string& fullName, const std::string& member, int kind,
                                             const std::string& value)>
        checkField;

    // Every problem of the scenes and prefabs below PROJECT/Assets, one line
    // each ("FILE: PLACE: what"), FILE shown below `projectFolder` as given.
    std::vector<std::string> CheckProject(const std::string& projectFolder) const;
    // The problems of one document's text (its asset references unchecked).
    std::vector<std::string> CheckDocument(const std::string& shownPath, const std::string& text) const;

    // The full name a binding record names: Namespace + "." + Class, or the
    // class alone when the namespace is the empty text.
    static std::string BoundClassName(const std::string& nameSpace, const std::string& className);
};

}  // namespace rovane::tools
