// Timer delays of the engine: a callback that runs once on the main thread
// after a number of seconds of real time. A callback that throws is reported
// on the main thread afterwards; other timers are not disturbed.
using System;
using System.Runtime.CompilerServices;
using Rovane.Engine.Events;

namespace Rovane.Engine
{
    public static class Timers
    {
        // Returns the timer's id for Cancel.
        public static long Delay(float seconds, EventCallback callback)
        {
            if (callback == null) throw new ArgumentNullException("callback");
            return Start(seconds, callback);
        }

        // False when the timer already ran or was cancelled.
        public static bool Cancel(long id) { return Stop(id); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern long Start(float seconds, EventCallback callback);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Stop(long id);
    }
}
