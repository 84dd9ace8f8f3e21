// Registers the UI model's component types and their stored fields in the
// field table, so that scenes and prefabs can hold them. Idempotent and
// thread-safe; call it at start-up before reading documents with UI objects
// (code that instantiates its own UI documents calls it too).
#pragma once

namespace rovane::engine {

void RegisterUiTypes();

}  // namespace rovane::engine
