// Where a UI object's rectangle sits in its parent's rectangle, as scripts see
// it: the anchors (fractions of the parent's rectangle), the pivot (a fraction
// of its own), the pivot's offset from the anchors (anchoredPosition) and how
// much larger it is than the anchored area (sizeDelta), in canvas units. A
// change is drawn in the next frame.
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public sealed class RectTransform : Component
    {
        internal RectTransform() { }

        public Vector2 anchoredPosition
        {
            get { Vector2 value; Get(_handle, 0, out value); return value; }
            set { Set(_handle, 0, ref value); }
        }

        public Vector2 sizeDelta
        {
            get { Vector2 value; Get(_handle, 1, out value); return value; }
            set { Set(_handle, 1, ref value); }
        }

        public Vector2 anchorMin
        {
            get { Vector2 value; Get(_handle, 2, out value); return value; }
            set { Set(_handle, 2, ref value); }
        }

        public Vector2 anchorMax
        {
            get { Vector2 value; Get(_handle, 3, out value); return value; }
            set { Set(_handle, 3, ref value); }
        }

        public Vector2 pivot
        {
            get { Vector2 value; Get(_handle, 4, out value); return value; }
            set { Set(_handle, 4, ref value); }
        }

        // `member`: 0 anchoredPosition, 1 sizeDelta, 2 anchorMin, 3 anchorMax, 4 pivot.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Get(long handle, int member, out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Set(long handle, int member, ref Vector2 value);
    }
}
