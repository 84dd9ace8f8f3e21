// A JSON object node, as scripts name it in the delegate signatures the shell
// registers. The shell hands it to script callbacks; its working lives on the
// native side.
using System.Collections.Generic;

namespace Rovane.Json
{
    public class JsonObject : Dictionary<string, object>
    {
    }
}
