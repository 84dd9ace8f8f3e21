// Register helper: teaches the process-wide JSON mapper the protected value
// types and the plain 32-bit float. Each is written as a JSON string of its
// text form in the invariant culture (floats and doubles as the shortest text
// that reads back to the same bits) and read back from a JSON string, also in
// the invariant culture, so that saved data means the same on every device:
// the float's text must be a number (anything else is an error); a protected
// type's text that does not parse gives its zero value (RBool is true only
// for "True", RChar needs exactly one character, RString takes the text). The
// protected number types also read a JSON number, as its text. Fifteen types,
// each exporter before its importers, in table order, made from function
// objects created once and reused by every later run. The registrations do
// not depend on the domain. Main thread; the functions run on whatever thread
// maps JSON.
#pragma once

#include <string>
#include <vector>

#include "script/hotfix/i_register_helper.h"
#include "script/json/json_mapper.h"

namespace rovane::script {

class RegisterJsonHelper : public RegisterHelper<RegisterJsonHelper> {
  public:
    struct Registration {
        std::string typeKey;  // "float", "Rovane.Core.RInt", ...
        script::JsonExporter exporter;
        script::JsonImporter importer;        // from a JSON string
        script::JsonImporter numberImporter;  // from a JSON number (the protected numbers), or empty
    };

    void Register(script::Domain& appdomain) override;
    // Registers the table with `mapper` (Register uses the process-wide one).
    static void RegisterWith(script::JsonMapper& mapper);

    // The table, in registration order; made once.
    static const std::vector<Registration>& Registrations();
};

}  // namespace rovane::script
