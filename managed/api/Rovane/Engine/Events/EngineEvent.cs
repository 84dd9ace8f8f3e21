// Engine events as scripts see them: the engine's event callbacks (the
// delegate types that listeners have) and the events that components own (a
// button's click, a value change), reached by a native handle. Listeners run
// in the order they were added; a listener that throws does not stop the
// others, and its exception is reported afterwards on the main thread.
using System;
using System.Runtime.CompilerServices;

namespace Rovane.Engine.Events
{
    public delegate void EventCallback();
    public delegate void EventCallback<T0>(T0 arg0);

    public class EngineEvent
    {
        readonly long _handle;

        public EngineEvent(long handle) { _handle = handle; }

        public long handle { get { return _handle; } }
        public int listenerCount { get { return EventHandles.GetListenerCount(_handle); } }

        public void AddListener(EventCallback call)
        {
            if (call == null) throw new ArgumentNullException("call");
            EventHandles.AddListener(_handle, call);
        }

        // Removes the last listener equal to `call` (the same method on the same target).
        public void RemoveListener(EventCallback call)
        {
            if (call != null) EventHandles.RemoveListener(_handle, call);
        }

        // Removes the listeners scripts added; the engine's own stay.
        public void RemoveAllListeners() { EventHandles.RemoveAllListeners(_handle); }

        // Raises the event as the engine would (a click without a pointer).
        public void Invoke() { EventHandles.Invoke(_handle, null); }
    }

    public class EngineEvent<T0>
    {
        readonly long _handle;

        public EngineEvent(long handle) { _handle = handle; }

        public long handle { get { return _handle; } }
        public int listenerCount { get { return EventHandles.GetListenerCount(_handle); } }

        public void AddListener(EventCallback<T0> call)
        {
            if (call == null) throw new ArgumentNullException("call");
            EventHandles.AddListener(_handle, call);
        }

        public void RemoveListener(EventCallback<T0> call)
        {
            if (call != null) EventHandles.RemoveListener(_handle, call);
        }

        public void RemoveAllListeners() { EventHandles.RemoveAllListeners(_handle); }

        public void Invoke(T0 arg0) { EventHandles.Invoke(_handle, arg0); }
    }

    static class EventHandles
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void AddListener(long handle, Delegate call);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool RemoveListener(long handle, Delegate call);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void RemoveAllListeners(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetListenerCount(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Invoke(long handle, object argument);
    }
}
