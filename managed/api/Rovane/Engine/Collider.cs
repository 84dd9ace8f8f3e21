// A collider of a scene object as scripts see it: checked in each physics
// step against the others; a trigger reports overlaps to the behaviours of
// both objects as OnTriggerEnter/Stay/Exit(Collider), two colliders that are
// not triggers as OnCollisionEnter/Stay/Exit(Collision).
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public class Collider : Component
    {
        internal Collider() { }

        public bool isTrigger
        {
            get { return GetIsTrigger(_handle); }
            set { SetIsTrigger(_handle, value); }
        }

        public bool enabled
        {
            get { return GetEnabled(_handle); }
            set { SetEnabled(_handle, value); }
        }

        // The shape's centre in the object's local space.
        public Vector3 center
        {
            get { Vector3 value; GetCenter(_handle, out value); return value; }
            set { SetCenter(_handle, ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetIsTrigger(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetIsTrigger(long handle, bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetEnabled(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetEnabled(long handle, bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetCenter(long handle, out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetCenter(long handle, ref Vector3 value);
    }
}
