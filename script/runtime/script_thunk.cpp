/*
 * Compares the type codes of a C++ signature with a method's Mono signature and throws
 * std::invalid_argument at the first difference. The thunk is later called through a cast function
 * pointer, where neither compiler nor runtime would notice a wrong count or type.
 */
#include "script/runtime/script_thunk.h"

#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>

#include "base/format.h"

namespace rovane::script::detail {
namespace {

bool Matches(int expected, MonoType* type) {
    int code = mono_type_get_type(type);
    if (mono_type_is_byref(type)) return false;
    // A string is refused for -1: it has to be declared as MonoString*.
    if (expected == -1)
        return !mono_class_is_valuetype(mono_class_from_mono_type(type)) && code != MONO_TYPE_STRING;
    if (expected == MONO_TYPE_STRING) return code == MONO_TYPE_STRING;
    // An enum has a type code of its own, so int32_t does not match an enum parameter, even one
    // stored as an int.
    return code == expected;
}

}  // namespace

void CheckThunkSignature(MonoMethod* method, int result, const std::vector<int>& parameters) {
    MonoMethodSignature* signature = mono_method_signature(method);
    std::vector<int> expected = parameters;
    bool isStatic = (mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) != 0;
    if (!isStatic) {
        // For an instance method Move(float), the signature void(MonoObject*, float) gives {-1,
        // 0x0c}: the target is dropped here, and 0x0c is left to compare with the one parameter.
        if (expected.empty() || expected.front() != -1) {
            throw std::invalid_argument(base::Format(
                "{0} is an instance method: its thunk takes the target first", mono_method_get_name(method)));
        }
        expected.erase(expected.begin());
    }
    if (expected.size() != mono_signature_get_param_count(signature)) {
        throw std::invalid_argument(base::Format("{0} takes {1} arguments", mono_method_get_name(method),
                                                 mono_signature_get_param_count(signature)));
    }
    void* iterator = nullptr;
    for (int code : expected) {
        // The counts are equal by now, so the iterator yields a type for each code and does not
        // run out.
        if (!Matches(code, mono_signature_get_params(signature, &iterator))) {
            throw std::invalid_argument(
                base::Format("the thunk's parameter types do not match {0}", mono_method_get_name(method)));
        }
    }
    MonoType* returnType = mono_signature_get_return_type(signature);
    if (!Matches(result, returnType)) {
        throw std::invalid_argument(
            base::Format("the thunk's result type does not match {0}", mono_method_get_name(method)));
    }
}

}  // namespace rovane::script::detail
