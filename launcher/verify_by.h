// VerifyBy: how an existing file is checked against its record, by length
// only or by length and content hash. Stored as int32 where it is stored.
#pragma once

#include <cstdint>

namespace rovane::launcher {

enum class VerifyBy : int32_t {
    Size = 0,
    Hash = 1,
};

}  // namespace rovane::launcher
