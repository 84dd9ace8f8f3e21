// The sample game's entry: the shell calls Program.RunGame once per load.
using Rovane.Core;

namespace HotUpdateScripts
{
    public static class Program
    {
        // How often RunGame ran in this domain.
        public static int runCount;

        public static void RunGame()
        {
            runCount++;
            Log.Print("HotUpdateScripts: RunGame");
            Log.Print("HotUpdateScripts: fps " + GameStats.fps);
            Loom.QueueOnMainThread(OnMainThread, "first frame");
        }

        static void OnMainThread(object param)
        {
            Log.Print("HotUpdateScripts: queued work ran with " + param);
        }
    }
}
