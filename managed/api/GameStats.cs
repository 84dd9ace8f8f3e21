// Frame statistics kept by the shell: frames per second over the last second.
using System.Runtime.CompilerServices;

namespace Rovane.Core
{
    public static class GameStats
    {
        public static int fps
        {
            get { return GetFps(); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int GetFps();
    }
}
