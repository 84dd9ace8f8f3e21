// Calls into a native method that blocks, from the calling thread and from
// script threads (the thread-attachment tests install the native side).
using System.Runtime.CompilerServices;
using System.Threading;

namespace Fixtures
{
    public static class NativeBlocking
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Block();

        public static void Once() { Block(); }

        // Four script threads, each calling the native method 50 times.
        public static void FromThreads()
        {
            const int threads = 4, calls = 50;
            var started = new Thread[threads];
            for (int i = 0; i < threads; i++)
            {
                started[i] = new Thread(() =>
                {
                    for (int j = 0; j < calls; j++) Block();
                });
                started[i].Start();
            }
            foreach (var thread in started) thread.Join();
        }
    }
}
