// A box collider: `size` along the object's local axes (1, 1, 1 by default).
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public sealed class BoxCollider : Collider
    {
        internal BoxCollider() { }

        public Vector3 size
        {
            get { Vector3 value; GetSize(_handle, out value); return value; }
            set { SetSize(_handle, ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetSize(long handle, out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetSize(long handle, ref Vector3 value);
    }
}
