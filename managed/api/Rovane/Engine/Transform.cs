// The position, rotation and scale of a scene object as scripts see them:
// local values relative to the parent's transform and world values through
// the whole hierarchy. Every scene object has exactly one.
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public sealed class Transform : Component
    {
        internal Transform() { }

        public Vector3 position
        {
            get { Vector3 value; GetPosition(_handle, out value); return value; }
            set { SetPosition(_handle, ref value); }
        }

        public Vector3 localPosition
        {
            get { Vector3 value; GetLocalPosition(_handle, out value); return value; }
            set { SetLocalPosition(_handle, ref value); }
        }

        public Quaternion rotation
        {
            get { Quaternion value; GetRotation(_handle, out value); return value; }
            set { SetRotation(_handle, ref value); }
        }

        public Quaternion localRotation
        {
            get { Quaternion value; GetLocalRotation(_handle, out value); return value; }
            set { SetLocalRotation(_handle, ref value); }
        }

        public Vector3 localScale
        {
            get { Vector3 value; GetLocalScale(_handle, out value); return value; }
            set { SetLocalScale(_handle, ref value); }
        }

        // The parent object's transform, null for a root. Setting it keeps the
        // world position, rotation and scale.
        public Transform parent
        {
            get { return GetParent(_handle); }
            set { SetParent(_handle, value == null ? 0 : value._handle); }
        }

        public int childCount { get { return GetChildCount(_handle); } }

        public Transform GetChild(int index) { return GetChildAt(_handle, index); }

        // The transform of the descendant at the relative path "a/b"; null when none.
        public Transform Find(string path) { return FindChild(_handle, path); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetPosition(long handle, out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetPosition(long handle, ref Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetLocalPosition(long handle, out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetLocalPosition(long handle, ref Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetRotation(long handle, out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetRotation(long handle, ref Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetLocalRotation(long handle, out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetLocalRotation(long handle, ref Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetLocalScale(long handle, out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetLocalScale(long handle, ref Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Transform GetParent(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetParent(long handle, long parent);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GetChildCount(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Transform GetChildAt(long handle, int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Transform FindChild(long handle, string path);
    }
}
