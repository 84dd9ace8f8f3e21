// A sphere collider: `radius` (0.5 by default), scaled by the object's largest scale.
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public sealed class SphereCollider : Collider
    {
        internal SphereCollider() { }

        public float radius
        {
            get { return GetRadius(_handle); }
            set { SetRadius(_handle, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float GetRadius(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetRadius(long handle, float value);
    }
}
