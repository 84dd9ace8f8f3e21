// The per-frame events of script behaviours, called from one loop: the shell
// hands a pass's run of live script behaviours to Run in one call instead of
// one native-to-script call each. Each behaviour is registered once (a slot)
// with the delegates of the frame methods its type has. Run stops after a
// call that changed the engine's lifecycle count (native memory it reads
// after each call), so that the engine goes on with what is live then; an
// exception is logged as the engine logs the failures it catches, and the
// next behaviour runs. Main thread; slots per script domain.
using System;
using System.Collections.Generic;
using System.Reflection;

namespace Rovane.Engine
{
    internal static class FrameEvents
    {
        // Indices of Run's `frameEvent`.
        const int FIXED_UPDATE = 0;
        const int UPDATE = 1;
        const int LATE_UPDATE = 2;

        static Action[][] handlers = { new Action[0], new Action[0], new Action[0] };
        static readonly Stack<int> freeSlots = new Stack<int>();
        static int capacity;
        static int used;

        internal static int Register(object target, MethodInfo fixedUpdate, MethodInfo update, MethodInfo lateUpdate)
        {
            int slot;
            if (freeSlots.Count > 0)
            {
                slot = freeSlots.Pop();
            }
            else
            {
                slot = used++;
                if (slot == capacity) Grow();
            }
            handlers[FIXED_UPDATE][slot] = Bind(target, fixedUpdate);
            handlers[UPDATE][slot] = Bind(target, update);
            handlers[LATE_UPDATE][slot] = Bind(target, lateUpdate);
            return slot;
        }

        internal static void Unregister(int slot)
        {
            for (int i = 0; i < handlers.Length; i++) handlers[i][slot] = null;
            freeSlots.Push(slot);
        }

        // Calls `frameEvent` of the `count` behaviours whose slots lie at
        // `slots` (native ints); returns how many it called.
        internal static unsafe int Run(int frameEvent, long slots, int count, long lifecycleChanges)
        {
            Action[] calls = handlers[frameEvent];
            int* slot = (int*)slots;
            ulong* changes = (ulong*)lifecycleChanges;
            ulong before = *changes;
            int i = 0;
            while (i < count)
            {
                // One protected region for the whole run: a failure resumes after the failing behaviour.
                try
                {
                    while (i < count)
                    {
                        Action call = calls[slot[i++]];
                        if (call != null) call();
                        if (*changes != before) return i;
                    }
                }
                catch (Exception error)
                {
                    Debug.LogException(error);
                    if (*changes != before) return i;
                }
            }
            return count;
        }

        static Action Bind(object target, MethodInfo method)
        {
            return method == null ? null : (Action)Delegate.CreateDelegate(typeof(Action), target, method);
        }

        static void Grow()
        {
            capacity = Math.Max(64, capacity * 2);
            for (int i = 0; i < handlers.Length; i++) Array.Resize(ref handlers[i], capacity);
        }
    }
}
