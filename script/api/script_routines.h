// The stepped routines that scripts started with Behaviour.StartCoroutine, by
// the id their Coroutine holds. A script enumerator runs as an engine routine
// through the iterator adaptor registered with its domain (an engine
// IEnumerator whose members call the script's). Entries of ended routines are
// dropped as new ones start. Main thread, like the engine's routines.
#pragma once

#include <mono/metadata/object.h>

#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/routine_scheduler.h"
#include "script/runtime/script_object.h"

namespace rovane::script {

class ScriptRoutines {
  public:
    // Starts `enumerator` as a routine of `owner`; 0 when nothing started (the
    // object is inactive: the engine logs why). std::logic_error when the
    // enumerator's domain has no iterator adaptor.
    static int64_t Start(engine::Behaviour& owner, const ScriptObject& enumerator);
    // Stops the routine `id` when `owner` started it.
    static void Stop(engine::Behaviour& owner, int64_t id);
    // Stops the routines `owner` started with the enumerator object `enumerator`.
    static void Stop(engine::Behaviour& owner, MonoObject* enumerator);
    // The routine `id` (an empty handle when unknown).
    static engine::RoutineHandle Find(int64_t id);
};

}  // namespace rovane::script
