// An orthographic camera as scripts see it: the view is 2 * orthographicSize
// world units high around the camera's transform position; the window view
// fills it with backgroundColor and draws the sprites over it. Screen points
// are pixels of the game's screen, origin at the lower left corner; z is the
// distance in front of the camera. Camera.main is the first enabled camera on
// an active object (null when there is none).
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public sealed class Camera : Behaviour
    {
        internal Camera() { }

        public static Camera main { get { return GetMain(); } }

        public float orthographicSize
        {
            get { return GetOrthographicSize(_handle); }
            set { SetOrthographicSize(_handle, value); }
        }

        public Color backgroundColor
        {
            get { Color value; GetBackgroundColor(_handle, out value); return value; }
            set { SetBackgroundColor(_handle, ref value); }
        }

        public Vector3 WorldToScreenPoint(Vector3 position)
        {
            Vector3 result;
            WorldToScreen(_handle, ref position, out result);
            return result;
        }

        public Vector3 ScreenToWorldPoint(Vector3 position)
        {
            Vector3 result;
            ScreenToWorld(_handle, ref position, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Camera GetMain();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float GetOrthographicSize(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetOrthographicSize(long handle, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetBackgroundColor(long handle, out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetBackgroundColor(long handle, ref Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void WorldToScreen(long handle, ref Vector3 position, out Vector3 result);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void ScreenToWorld(long handle, ref Vector3 position, out Vector3 result);
    }
}
