// The shell's main-thread dispatcher: work queued from any thread runs on the
// engine's main thread at the start of a following frame.
using System;
using System.Runtime.CompilerServices;

namespace Rovane.Core
{
    public static class Loom
    {
        public static void QueueOnMainThread(Action<object> action, object param)
        {
            QueueOnMainThread(action, param, 0f);
        }

        public static void QueueOnMainThread(Action<object> action, object param, float time)
        {
            if (action == null) throw new ArgumentNullException("action");
            Queue(action, param, time);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Queue(Action<object> action, object param, float time);
    }
}
