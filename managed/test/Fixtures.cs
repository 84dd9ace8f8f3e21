// Script types that the script runtime's tests load: calls, failures, reflection
// targets, constructors and delegates. Line numbers of StackProbe matter to the
// debug-service test; keep that class where it is.
using System;
using System.Collections.Generic;
using System.Threading;

namespace Fixtures
{
    public static class StackProbe
    {
        public static void Outer()
        {
            Inner();
        }

        static void Inner()
        {
            Rovane.Engine.Debug.Log("probe");
        }
    }

    public static class Calls
    {
        public static int count;
        public static int lastThreadId;

        public static void Touch()
        {
            Interlocked.Increment(ref count);
            lastThreadId = Thread.CurrentThread.ManagedThreadId;
        }

        public static void Throw()
        {
            throw new InvalidOperationException("scripted failure");
        }

        public static int Add(int a, int b) { return a + b; }

        public static string Greet(string name) { return "hello " + name; }

        public static void Print(object message) { Rovane.Engine.Debug.Log(message); }

        public static string CorlibLocation() { return typeof(object).Assembly.Location; }
    }

    public class Animal
    {
        public string name = "animal";
        protected int legs = 4;
        private float _weight = 1.5f;
        public float Weight() { return _weight; }
        internal static int created;

        public int Legs { get { return legs; } set { legs = value; } }
        private string Secret { get; set; }
        public virtual string Speak() { return "..."; }
    }

    public class Dog : Animal
    {
        private bool _goodBoy = true;
        public long tag;
        public override string Speak() { return "woof " + name; }
        public bool GoodBoy { get { return _goodBoy; } }
    }

    public class Constructed
    {
        public static int constructed;
        public int value = 7;
        public string label;

        public Constructed()
        {
            constructed++;
            value = 42;
            label = "made";
        }
    }

    public class ThrowingConstructor
    {
        public ThrowingConstructor() { throw new ArgumentException("no way"); }
    }

    public struct Point
    {
        public int x;
        public int y;
    }

    public static class Callbacks
    {
        public static readonly List<string> seen = new List<string>();

        public static Action<int, object> MakeRecorder()
        {
            return (number, value) => { lock (seen) seen.Add(number + ":" + value); };
        }

        public static Func<int, int, int> MakeComparer()
        {
            return (a, b) => a.CompareTo(b);
        }

        public static Action<int, object> MakeThrower()
        {
            return (number, value) => { throw new InvalidOperationException("callback failed " + number); };
        }

        public static int SeenCount() { lock (seen) return seen.Count; }
    }
}

namespace Fixtures
{
    public static class Pages
    {
        public static readonly List<string> finished = new List<string>();

        public static Action<Rovane.Web.WebView, bool, string> MakePageRecorder()
        {
            return (view, ok, url) => finished.Add(ok + " " + url + " " + (view != null));
        }

        public static string Finished() { return string.Join("|", finished.ToArray()); }

        public static string JsonOf(object value) { return Rovane.Json.JsonMapper.ToJson(value); }
    }
}

namespace Fixtures
{
    public static class Framework
    {
        public static void PrintError(string text) { Rovane.Core.Log.PrintError(text); }
        public static float ReplaceFps(float value) { float before = Rovane.Core.GameStats.fps; Rovane.Core.GameStats.fps = value; return before; }
    }
}

namespace Fixtures
{
    using Rovane.Engine;

    public static class SceneCalls
    {
        public static string NameOf(string path) { var found = SceneObject.Find(path); return found == null ? null : found.name; }
        public static SceneObject Keep(string path) { return SceneObject.Find(path); }
        public static string NameOfKept(SceneObject kept) { return kept.name; }
        public static bool AliveOfKept(SceneObject kept) { return kept.isAlive; }
        public static void Rename(string path, string name) { SceneObject.Find(path).name = name; }
        public static bool Deactivate(SceneObject kept) { kept.SetActive(false); return kept.activeSelf; }
        public static string ComponentType(string path, string typeName)
        {
            var component = SceneObject.Find(path).GetComponent(typeName);
            return component == null ? null : component.typeName + "@" + component.sceneObject.name;
        }
        public static string Text(string path) { return Assets.LoadText(path); }
        public static int Frames() { return Time.frameCount; }
    }
}
