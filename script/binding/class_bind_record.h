// `ClassBindRecord` (stored as `_ClassBind`): one binding record: the script class to attach to the
// binder's scene object (`Namespace`, `Class`), how to make its instance
// (`UseConstructor`), whether to fill members from `Fields`
// (`RequireBindFields`) and whether to enable and wake it at once
// (`ActiveAfter`). `BoundData` is run-time information, never stored: the
// binder clears it when it starts on `Fields` and sets it as soon as one
// field record has its value. Plain value; main thread.
#pragma once

#include <string>

#include "script/binding/class_field_record.h"

namespace rovane::script {

struct ClassBindRecord {
    std::string Namespace = "HotUpdateScripts";
    std::string Class;
    bool ActiveAfter = false;
    bool RequireBindFields = false;
    bool UseConstructor = true;
    FieldList Fields;

    bool BoundData() const { return _boundData; }
    void SetBoundData(bool bound) { _boundData = bound; }

    // `Class` alone when `Namespace` is empty, else "Namespace.Class".
    std::string FullName() const { return Namespace.empty() ? Class : Namespace + "." + Class; }

  private:
    bool _boundData = false;
};

}  // namespace rovane::script
