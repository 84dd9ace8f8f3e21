// The framework log: the shell prefixes each line with "[Rovane] ",
// "[Rovane Warnning] " or "[Rovane Error] " and writes it at the matching level.
using System.Runtime.CompilerServices;

namespace Rovane.Core
{
    public static class Log
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Print(object message);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PrintWarning(object message);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PrintError(object message);
    }
}
