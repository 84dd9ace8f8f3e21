// The shell services' part of the script API's call bindings (Rovane.Core:
// the framework log, frame statistics, the dispatcher), generated at build time
// from Rovane.Engine.dll; their default handlers are in service_api_handlers.cpp.
#pragma once

#include "script/api/call_binding_table.h"

namespace rovane::script {

const script::CallBindingTable& ServiceCallBindings();

}  // namespace rovane::script
