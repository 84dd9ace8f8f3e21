// The engine's log as scripts see it. Each call becomes one engine log line at
// its level; the host may append the script call stack.
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public static class Debug
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Log(object message);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LogWarning(object message);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LogError(object message);
    }
}
