// Marks a value type whose internal calls only its value-type binder serves:
// the generated call bindings give them no handler of their own. The type
// takes those calls only while its static field _bound is true, which the
// binder sets when it is registered in the domain.
using System;
using System.Runtime.CompilerServices;

// The script runtime's tests and benchmarks call the binders' internal calls
// directly, with operands the API itself never passes.
[assembly: InternalsVisibleTo("ScriptFixtures")]

namespace Rovane.Engine
{
    [AttributeUsage(AttributeTargets.Struct, Inherited = false)]
    internal sealed class BoundByBinderAttribute : Attribute
    {
    }
}
