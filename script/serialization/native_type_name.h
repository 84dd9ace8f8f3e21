// The readable (demangled) name of a C++ type, for type keys and error texts of
// the JSON mapper and the serialiser. Pure function; any thread.
#pragma once

#include <string>
#include <typeinfo>

namespace rovane::script {

std::string NativeTypeName(const std::type_info& type);

}  // namespace rovane::script
