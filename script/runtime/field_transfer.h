// Carries the state of script objects from one script domain into a newer
// one, for a reload of changed scripts: a field of the old object moves to the
// new object's field of the same name when both fields have the same type
// (by full type name); other fields of the new object keep the values its
// constructor gave them, and fields the new class lacks are dropped.
//
// Values are rebuilt in the target domain, since objects cannot cross
// domains: numbers, enumerations and structs by value, texts as new texts,
// engine objects (scene objects, components) as their wrapper in the target
// domain, objects announced with Map() (the replaced behaviours) as their
// replacement, and any other object (a script class, a list, a dictionary,
// an array) as a copy made of the same class in the target domain (its
// parameterless constructor run, when it has one) with its fields carried the
// same way; shared and cyclic references stay shared. Delegates, objects
// whose class the target domain lacks, and framework objects holding such
// values (a list of delegates) cannot be carried: their field keeps its
// initial value. Only fields declared by script
// classes are carried for engine objects (the engine's part of a behaviour
// belongs to its native side). One transfer per reload; main thread.
#pragma once

#include <mono/metadata/object.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rovane::script {

namespace detail {
class GcHandle;
}
class Domain;

class FieldTransfer {
  public:
    explicit FieldTransfer(Domain& target);
    ~FieldTransfer();
    FieldTransfer(const FieldTransfer&) = delete;
    FieldTransfer& operator=(const FieldTransfer&) = delete;

    // References to `old` become references to `replacement` (an object of
    // the target domain).
    void Map(MonoObject* old, MonoObject* replacement);

    struct Outcome {
        std::vector<std::string> carried;  // field names, in the new class's order
        std::vector<std::string> dropped;  // same name and type, but the value could not be carried
    };
    // Carries the fields of `from` into `to` (an object of the target domain).
    Outcome Carry(MonoObject* from, MonoObject* to);

  private:
    // Where a value's fields lie: an object (offsets count from its header)
    // or unboxed struct data (in an object, an array, another struct).
    struct Place {
        char* data;
        bool unboxed;
        MonoClass* klass;
        Domain* domain;  // the script domain it belongs to (null: none)
    };
    void CarryFields(const Place& from, const Place& to, Outcome* outcome);
    bool CarryField(const Place& from, MonoClassField* source, const Place& to, MonoClassField* target);
    // The value `old` (an object of another domain) as an object of the
    // target domain; false when it cannot be carried. `declared` is the class
    // the target field declares (null: unknown).
    bool Rebuild(MonoObject* old, MonoClass* declared, MonoObject*& made);
    // The class of the target domain for values of `old` (a class of `source`).
    MonoClass* TargetClass(Domain* source, MonoClass* old, MonoClass* declared);
    bool CopyArray(MonoObject* old, MonoClass* declared, MonoObject*& made);
    void Remember(MonoObject* old, MonoObject* made);

    Domain& _target;
    // Both sides pinned while the transfer lasts, so the addresses stay keys.
    std::vector<std::unique_ptr<detail::GcHandle>> _pins;
    std::unordered_map<MonoObject*, MonoObject*> _made;
};

}  // namespace rovane::script
