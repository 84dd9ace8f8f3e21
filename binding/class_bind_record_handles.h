// The binding records that scripts build (`new _ClassBind()` in script code):
// each managed record is a handle to a native record kept here until the
// managed object is finalised. Process-wide, locked: finalisers run on the
// collector's thread; the records themselves are used on the main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "binding/class_bind_record.h"

class ClassBindRecordHandles {
public:
    static int64_t Add(std::shared_ptr<_ClassBind> record);
    // The record of `handle`; null when unknown or released.
    static std::shared_ptr<_ClassBind> Find(int64_t handle);
    static void Release(int64_t handle);
};
