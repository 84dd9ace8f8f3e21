// The class binder's calls into the class library of a script domain (the
// script API's support class): value texts parsed with the class library's
// number rules in the invariant culture (a stored scene means the same on
// every device), the declared type of a member, and
// members filled through reflection, so that a stored binding behaves as the
// same assignment written in script code would (widening of numbers, the
// class library's error texts). Runs of members filled from texts go through
// a plan per class and run, made once in the script (setters compiled from the
// members) and kept here with the texts it last read, so a record that comes
// again on another object sends no text and reads none. Failures come back as
// ScriptException. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/binding/field_type.h"
#include "script/runtime/domain.h"
#include "script/runtime/script_exception.h"
#include "script/runtime/script_method.h"
#include "script/runtime/script_object.h"
#include "script/runtime/script_thunk.h"
#include "script/runtime/script_type.h"
#include "script/runtime/script_value.h"

namespace rovane::script {

class ClassBindSupport {
  public:
    // std::runtime_error when the domain's script API lacks the support class.
    explicit ClassBindSupport(script::Domain& domain);
    // The support of `domain`, looked up once per domain (domains live for
    // the process, so the entry stays valid).
    static const ClassBindSupport& Of(script::Domain& domain);

    // A boxed value of the kind's type (`Short` a 32-bit integer, `Int` a
    // 16-bit one, `Decimal` the class library's decimal).
    script::ScriptObject ParseNumber(FieldType kind, const std::string& text) const;
    // The declared type of the field `name` of the instance's class, else of
    // its property; none when it has neither.
    std::optional<script::ScriptType> MemberType(const script::ScriptObject& instance,
                                                 const std::string& name) const;
    // False when the class has no such field (or property); throws when the
    // assignment fails.
    bool SetField(const script::ScriptObject& instance, const std::string& name,
                  const script::Value& value) const;
    bool SetProperty(const script::ScriptObject& instance, const std::string& name,
                     const script::Value& value) const;
    // The text form of the field `name` (any visibility); null text as "".
    std::string FieldText(const script::ScriptObject& instance, const std::string& name) const;

    // A run of members of a number, String or Bool kind (a Bool's text in
    // lower case), filled in one call as ParseNumber, SetField and, for a
    // class without such a field, SetProperty would fill them one by one.
    struct MemberText {
        FieldType kind;
        const std::string* name;
        const std::string* text;
    };
    enum class Outcome : int32_t {
        NoMember = 0,
        Assigned = 1,
        ValueFailed = 2,
        AssignFailed = 3,
        SetterThrew = 4
    };
    struct MemberResult {
        Outcome outcome = Outcome::NoMember;
        // Why a value could not be read or assigned, or what a setter threw
        // (held apart: most members have none, and results stay small).
        std::unique_ptr<script::ScriptException> failure;
    };
    // One result per member, in order; a setter that throws ends the run
    // (its result is the last).
    std::vector<MemberResult> SetMembers(const script::ScriptObject& instance,
                                         const std::vector<MemberText>& members) const;

    ClassBindSupport(const ClassBindSupport&) = delete;
    ClassBindSupport& operator=(const ClassBindSupport&) = delete;
    ~ClassBindSupport();

  private:
    struct Plan;
    struct Arrays;
    using ApplyThunk =
        script::ScriptThunk<int32_t(MonoObject*, MonoObject*, MonoObject*, bool, MonoObject*, MonoObject*)>;

    Plan& PlanFor(const script::ScriptObject& instance, const std::vector<MemberText>& members) const;
    // Call arrays of at least `count` entries, kept for the next call.
    Arrays& ArraysFor(size_t count) const;

    script::Domain& _domain;
    script::ScriptMethod _parseNumber;
    script::ScriptMethod _memberType;
    script::ScriptMethod _setField;
    script::ScriptMethod _setProperty;
    script::ScriptMethod _fieldText;
    script::ScriptMethod _planMembers;
    ApplyThunk _applyPlan;
    // By class and run (the kinds and names); plans live with the domain.
    mutable std::unordered_map<std::string, std::unique_ptr<Plan>> _plans;
    mutable std::unique_ptr<Arrays> _arrays;
    mutable std::string _key;
};

}  // namespace rovane::script
