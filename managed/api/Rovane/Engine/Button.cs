// A push button of the UI as scripts see it: a press (from a renderer, a test
// or Click()) raises onClick, whose listeners run on the main thread. onClick
// is the button's engine event: a listener that throws does not stop the
// others, and its exception is reported afterwards on the main thread.
using System.Runtime.CompilerServices;
using Rovane.Engine.Events;

namespace Rovane.Engine
{
    public sealed class Button : Behaviour
    {
        EngineEvent _onClick;

        internal Button() { }

        public EngineEvent onClick
        {
            get
            {
                if (_onClick == null) _onClick = new EngineEvent(GetOnClick(_handle));
                return _onClick;
            }
        }

        public bool interactable
        {
            get { return GetInteractable(_handle); }
            set { SetInteractable(_handle, value); }
        }

        // A press as a user's: raises onClick when the button is interactable,
        // enabled and on an active object; returns whether it did.
        public bool Click() { return Press(_handle); }

        // The handle of the native button's click event.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern long GetOnClick(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetInteractable(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetInteractable(long handle, bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Press(long handle);
    }
}
