// What scripts see of the app itself. Main thread only.
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public static class Application
    {
        // The device's folder for the app's own files: it exists when the
        // game starts and scripts may write to it. The downloaded content
        // lies in its "DLC" folder (leave that to the launcher) and the saves
        // of PlayerPrefs in "playerprefs.json".
        public static string persistentDataPath { get { return GetPersistentDataPath(); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string GetPersistentDataPath();
    }
}
