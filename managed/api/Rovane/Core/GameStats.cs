// Frame statistics kept by the shell: the number of physics steps counted over
// the last second of game time (0 before the first second has passed). Scripts
// may overwrite it; the next second's count replaces what they wrote.
using System.Runtime.CompilerServices;

namespace Rovane.Core
{
    public static class GameStats
    {
        public static float fps
        {
            get { return GetFps(); }
            set { SetFps(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float GetFps();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetFps(float value);
    }
}
