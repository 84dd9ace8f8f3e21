// Runs posted work on the engine's main thread, at the start of a following
// frame. The shell makes it the current context of the main thread in each
// script domain, so that an `await` in script code that started on the main
// thread resumes there. Post may be called from any thread.
using System;
using System.Runtime.CompilerServices;
using System.Threading;

namespace Rovane.Engine
{
    public sealed class MainThreadSynchronizationContext : SynchronizationContext
    {
        public override void Post(SendOrPostCallback d, object state)
        {
            if (d == null) throw new ArgumentNullException("d");
            PostToMainThread(d, state);
        }

        // On the main thread at once; from another thread it waits until the
        // main thread has run it.
        public override void Send(SendOrPostCallback d, object state)
        {
            if (d == null) throw new ArgumentNullException("d");
            if (IsMainThread())
            {
                d(state);
                return;
            }
            Exception failure = null;
            using (var done = new ManualResetEvent(false))
            {
                Post(delegate(object ignored) {
                    try { d(state); }
                    catch (Exception error) { failure = error; }
                    finally { done.Set(); }
                }, null);
                done.WaitOne();
            }
            if (failure != null) throw new InvalidOperationException("the sent work failed", failure);
        }

        public override SynchronizationContext CreateCopy() { return this; }

        // Makes a new context the current one of the calling thread.
        public static void Install() { SetSynchronizationContext(new MainThreadSynchronizationContext()); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void PostToMainThread(SendOrPostCallback d, object state);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool IsMainThread();
    }
}
