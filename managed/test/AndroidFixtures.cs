// Script types that the Android bridge's tests call.
using Rovane.Engine;

namespace Fixtures
{
    public static class AndroidStatic
    {
        static void OnAction(string eventName, string args) { Journal.Add("static " + eventName + " " + args); }
    }

    public class AndroidHandler : Behaviour
    {
        public string label = "base";

        void OnAction(string eventName, string args) { Journal.Add(label + " " + eventName + " " + args); }

        // Not two texts: the bridge does not call it.
        void OnCount(string eventName, int count) { Journal.Add("count"); }
    }

    public class AndroidHandlerChild : AndroidHandler
    {
    }

    public static class AndroidSetup
    {
        public static void AddHandlers(SceneObject target)
        {
            target.AddComponent<AndroidHandler>().label = "first";
            target.AddComponent<AndroidHandlerChild>().label = "child";
        }
    }
}
