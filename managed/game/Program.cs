// The sample game's entry: the shell calls Program.RunGame once per load.
using Rovane.Core;
using Rovane.Engine;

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
            StartRunner();
        }

        static void OnMainThread(object param)
        {
            Log.Print("HotUpdateScripts: queued work ran with " + param);
        }

        // A runner that heads for the scene's goal (a trigger), made here
        // until scenes can bind script classes themselves.
        static void StartRunner()
        {
            if (SceneObject.Find("Goal") == null)
            {
                var goal = new SceneObject("Goal");
                goal.AddComponent<BoxCollider>().isTrigger = true;
            }
            var runner = new SceneObject("Runner");
            runner.transform.position = new Vector3(-3f, 0f, 0f);
            runner.AddComponent<SphereCollider>().radius = 0.5f;
            runner.AddComponent<Runner>();
        }
    }
}
