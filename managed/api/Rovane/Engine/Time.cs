// The engine's clocks as of the current frame (32-bit floats, as an engine gives them).
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public static class Time
    {
        public static float time { get { return GetTime(); } }
        public static float deltaTime { get { return GetDeltaTime(); } }
        public static float realtimeSinceStartup { get { return GetRealtimeSinceStartup(); } }
        public static int frameCount { get { return GetFrameCount(); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float GetTime();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float GetDeltaTime();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float GetRealtimeSinceStartup();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int GetFrameCount();
    }
}
