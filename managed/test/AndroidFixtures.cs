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

    // Overloads of one name: only the one taking two texts is the handler,
    // wherever it is declared.
    public static class AndroidOverloads
    {
        static void OnAction(int eventName, int args) { Journal.Add("ints"); }
        static void OnAction(string eventName) { Journal.Add("one text"); }
        static void OnAction(object eventName, string args) { Journal.Add("object and text"); }
        static void OnAction(string eventName, string args) { Journal.Add("texts " + eventName + " " + args); }
    }

    // Writes what it was given, telling null from the empty text.
    public static class AndroidNulls
    {
        static string Shown(string text) { return text == null ? "null" : "\"" + text + "\""; }

        static void OnAction(string eventName, string args) { Journal.Add(Shown(eventName) + " " + Shown(args)); }
    }

    // A receiver whose label starts with "throw" fails; the others record.
    public class AndroidThrower : Behaviour
    {
        public string label;

        void OnAction(string eventName, string args)
        {
            if (label.StartsWith("throw")) throw new System.InvalidOperationException(label + " failed");
            Journal.Add(label + " " + eventName);
        }
    }

    public static class AndroidSetup
    {
        public static void AddHandlers(SceneObject target)
        {
            target.AddComponent<AndroidHandler>().label = "first";
            target.AddComponent<AndroidHandlerChild>().label = "child";
        }

        public static void AddThrowers(SceneObject target)
        {
            target.AddComponent<AndroidThrower>().label = "one";
            target.AddComponent<AndroidThrower>().label = "throwing";
            target.AddComponent<AndroidThrower>().label = "three";
        }
    }
}
