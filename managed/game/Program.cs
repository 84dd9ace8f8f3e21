// The sample game's entry: the shell calls Program.RunGame once per load,
// after the game scene has loaded. The scene's binders then attach the game's
// behaviours to their objects (Game: GameManager, Runner: Runner, the canvas:
// Hud) and fill their fields from the scene.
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
