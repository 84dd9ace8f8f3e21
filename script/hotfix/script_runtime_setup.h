// Configures a freshly loaded script domain before the game's entry runs, in a
// fixed order: the seven register helpers, the serialiser's two hooks, the
// JSON mapper's redirections, the set-up's own delegate signatures and
// convertors, and last the generated call bindings (so that every redirection
// registered before them wins); then it raises Init::Inited. It catches
// nothing: a refused registration propagates to Init and its caller. Main
// thread; the hooks run later on whatever thread calls the serialiser (a thread
// the script runtime does not know is attached for the hook's work) and read
// Init::appdomain.
#pragma once

#include <memory>
#include <string_view>

#include "script/api/call_binding_table.h"
#include "script/runtime/domain.h"
#include "script/serialization/proto_handle.h"
#include "script/serialization/proto_type.h"

namespace rovane::script {

class ScriptRuntimeSetup {
  public:
    static void InitializeScriptRuntime(script::Domain& appdomain);

    // Call bindings of the layers above the hot-fix host (the class binder's
    // records), installed and registered with the generated ones, in the
    // order added. Adding the same table twice adds it once. Main thread,
    // before the game loads.
    static void AddCallBindings(const script::CallBindingTable& table);

    // The serialiser's instance-creation hook: an instance (its parameterless
    // constructor run) of the script type `typeName` in Init::appdomain; an
    // empty handle when that domain has no such script type.
    static script::ProtoHandle Serializer_CreateInstance(std::string_view typeName);
    // The serialiser's real-type hook: for a script instance, the serialiser's
    // type of the instance's script type name; otherwise the object's own type.
    static script::ProtoTypePtr Serializer_GetRealType(const script::ProtoHandle& o);

    // The serialiser's type of handles that hold a script instance (a
    // script::ScriptObject).
    static script::ProtoTypePtr ScriptInstanceType();

  private:
    static void RegisterDelegates(script::Domain& appdomain);
};

}  // namespace rovane::script
