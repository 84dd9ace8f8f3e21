// Keys, mouse buttons, the pointer and touches as of the current frame: a
// press is Down in exactly one frame, held in the following ones until the
// frame of its release, which is Up. Positions are screen pixels with the
// origin at the bottom left. Main thread only.
using System;
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public static class Input
    {
        public static bool GetKey(KeyCode key) { return KeyState((int)key, 0); }
        public static bool GetKeyDown(KeyCode key) { return KeyState((int)key, 1); }
        public static bool GetKeyUp(KeyCode key) { return KeyState((int)key, 2); }

        // 0 the primary button, 1 the secondary, 2 the middle one.
        public static bool GetMouseButton(int button) { return ButtonState(button, 0); }
        public static bool GetMouseButtonDown(int button) { return ButtonState(button, 1); }
        public static bool GetMouseButtonUp(int button) { return ButtonState(button, 2); }

        // True in the frame where any key or mouse button went down.
        public static bool anyKeyDown { get { return AnyKeyDown(); } }
        // True while any key or mouse button is held.
        public static bool anyKey { get { return AnyKey(); } }

        public static Vector3 mousePosition
        {
            get
            {
                Vector3 position;
                GetMousePosition(out position);
                return position;
            }
        }

        public static int touchCount { get { return TouchCount(); } }

        // Throws ArgumentOutOfRangeException for an index not below touchCount.
        public static Touch GetTouch(int index)
        {
            Touch touch = new Touch();
            int phase;
            if (!TouchAt(index, out touch.fingerId, out touch.position, out touch.deltaPosition, out phase))
                throw new ArgumentOutOfRangeException("index", "there is no touch " + index + " (touchCount is " + touchCount + ")");
            touch.phase = (TouchPhase)phase;
            return touch;
        }

        // "Horizontal" (left arrow or A: -1, right arrow or D: +1) and
        // "Vertical" (down arrow or S: -1, up arrow or W: +1); 0 for neither
        // or both. Another name throws ArgumentException.
        public static float GetAxisRaw(string axisName)
        {
            if (axisName == null) throw new ArgumentNullException("axisName");
            return AxisRaw(axisName);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool KeyState(int key, int which);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool ButtonState(int button, int which);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool AnyKeyDown();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool AnyKey();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetMousePosition(out Vector3 position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int TouchCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool TouchAt(int index, out int fingerId, out Vector2 position, out Vector2 deltaPosition, out int phase);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float AxisRaw(string axisName);
    }
}
