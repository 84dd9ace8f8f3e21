// A push button of the UI as scripts see it: a press (from a renderer, a test
// or Click()) raises onClick, whose script listeners run on the main thread.
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public sealed class Button : Behaviour
    {
        UIEvent _onClick;

        internal Button() { }

        public UIEvent onClick
        {
            get
            {
                if (_onClick == null)
                {
                    var made = new UIEvent();
                    ForwardClicks(_handle, made);
                    _onClick = made;
                }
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

        // The native button's clicks call `target`.Invoke() from now on.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void ForwardClicks(long handle, UIEvent target);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetInteractable(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetInteractable(long handle, bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Press(long handle);
    }
}
