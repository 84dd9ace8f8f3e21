// The engine's log as scripts see it. Each call becomes one engine log line at
// its level; the host may append the script call stack. LogException writes an
// exception as the engine writes the failures it catches (type, message and
// the script call stack where it was thrown).
using System;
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

        public static void LogException(Exception exception)
        {
            if (exception == null) throw new ArgumentNullException("exception");
            WriteException(exception);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void WriteException(Exception exception);
    }
}
