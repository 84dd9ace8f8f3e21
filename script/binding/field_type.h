// The kinds of value a binding field record can carry, stored as their
// numbers. Note the widths: `Short` gives a 32-bit integer and `Int` a 16-bit
// one (stored scenes rely on these numbers and meanings). Any thread.
#pragma once

#include <cstdint>

namespace rovane::script {

enum class FieldType : int32_t {
    Short = 0,
    UShort = 1,
    Int = 2,
    UInt = 3,
    Long = 4,
    ULong = 5,
    Float = 6,
    Decimal = 7,
    Double = 8,
    String = 9,
    Bool = 10,
    SceneObject = 11,
    EngineComponent = 12,
    HotUpdateResource = 13,
};

}  // namespace rovane::script
