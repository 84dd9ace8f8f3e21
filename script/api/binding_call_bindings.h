// The class binder's part of the script API's call bindings (the binding
// records and ClassBind.AddClass), generated from Rovane.Engine.dll at build
// time; the binder hands it to the script runtime set-up.
#pragma once

#include "script/api/call_binding_table.h"

namespace rovane::script {

const script::CallBindingTable& BindingCallBindings();

}  // namespace rovane::script
