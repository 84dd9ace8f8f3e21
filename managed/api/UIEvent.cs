// An event of a UI element (a button's onClick) as scripts see it: listeners
// run in the order they were added; Invoke works on a snapshot, so a listener
// may add or remove listeners for the next time. A listener that throws is
// logged (Debug.LogException) and the others still run. The element's native
// event reaches its script listeners through this object's Invoke.
using System;
using System.Collections.Generic;

namespace Rovane.Engine
{
    public class UIEvent
    {
        readonly List<Action> _listeners = new List<Action>();

        public int listenerCount { get { return _listeners.Count; } }

        public void AddListener(Action listener)
        {
            if (listener == null) throw new ArgumentNullException("listener");
            _listeners.Add(listener);
        }

        // Removes the first listener equal to `listener` (the same method of the same target).
        public void RemoveListener(Action listener)
        {
            if (listener != null) _listeners.Remove(listener);
        }

        public void RemoveAllListeners() { _listeners.Clear(); }

        public void Invoke()
        {
            foreach (Action listener in _listeners.ToArray())
            {
                try
                {
                    listener();
                }
                catch (Exception error)
                {
                    Debug.LogException(error);
                }
            }
        }
    }
}
