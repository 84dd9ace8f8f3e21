// Asynchronous asset loads for scripts: the request that a load's completion
// callback receives, and the loads that take such a callback. Completion runs
// on the main thread in a later frame, also for an asset loaded before.
using System;
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public class AssetRequest
    {
        public string url;
        public bool isDone;
        // Empty on success.
        public string error = "";
        // The text of a loaded text asset.
        public string text;
    }

    public static partial class Assets
    {
        public static void LoadTextAsync(string path, Action<AssetRequest> completed)
        {
            if (path == null) throw new ArgumentNullException("path");
            if (completed == null) throw new ArgumentNullException("completed");
            StartLoadText(path, completed);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void StartLoadText(string path, Action<AssetRequest> completed);
    }
}
