// Script delegates for the delegate registrations' tests: recorders and
// throwers of every callback shape the convertors take, engine events used
// through their script API, timers, asynchronous asset loads and a predicate
// over script instances.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Threading;
using Rovane.Engine;
using Rovane.Engine.Events;

namespace Fixtures
{
    public class Item
    {
        public string name;
        public Item() { }
        public Item(string name) { this.name = name; }
    }

    public static class Delegates
    {
        static readonly List<string> seen = new List<string>();

        static void Record(string text) { lock (seen) seen.Add(text); }

        public static string Seen() { lock (seen) return string.Join("|", seen.ToArray()); }
        public static void Clear() { lock (seen) seen.Clear(); }

        public static EventCallback Recorder(string tag) { return () => Record(tag); }

        public static EventCallback Thrower(string message)
        {
            return () => { Record("threw " + message); throw new InvalidOperationException(message); };
        }

        // A parameterless listener of each kind of delegate that native code
        // may call in its own way: its method called on its target as the
        // delegate would call it, every target of a combined one in order.
        public static EventCallback ListenerOfKind(string kind)
        {
            switch (kind)
            {
                case "static": return StaticListener;
                case "closure": string tag = "closure"; return () => Record(tag);
                case "instance": return new Listening("instance").Heard;
                case "virtual": Listening derived = new DerivedListening("virtual"); return derived.Overridden;
                case "combined": return (EventCallback)StaticListener + new Listening("second").Heard;
                case "struct": return new ListeningValue { tag = "struct" }.Heard;
                case "generic": return new GenericListening<int>(7).Heard;
                case "static thrower": return StaticThrower;
                default: throw new ArgumentException(kind);
            }
        }

        static void StaticListener() { Record("static"); }
        static void StaticThrower() { Record("threw static"); throw new InvalidOperationException("static"); }

        class Listening
        {
            protected readonly string tag;
            public Listening(string tag) { this.tag = tag; }
            public void Heard() { Record(tag); }
            public virtual void Overridden() { Record("base " + tag); }
        }

        sealed class DerivedListening : Listening
        {
            public DerivedListening(string tag) : base(tag) { }
            public override void Overridden() { Record("derived " + tag); }
        }

        struct ListeningValue
        {
            public string tag;
            public void Heard() { Record(tag); }
        }

        sealed class GenericListening<T>
        {
            readonly T value;
            public GenericListening(T value) { this.value = value; }
            public void Heard() { Record("generic " + value); }
        }

        public static EventCallback<string> StringRecorder() { return value => Record("string " + value); }
        public static EventCallback<bool> BoolRecorder() { return value => Record("bool " + value); }
        public static EventCallback<float> FloatRecorder() { return value => Record("float " + value.ToString(CultureInfo.InvariantCulture)); }
        public static EventCallback<int> IntRecorder() { return value => Record("int " + value); }
        public static EventCallback<float> FloatThrower() { return value => { throw new InvalidOperationException("bad value " + value); }; }

        public static WaitCallback WorkRecorder()
        {
            return state => Record("work " + state + (Thread.CurrentThread.ManagedThreadId != mainThread ? " elsewhere" : " main"));
        }

        public static ThreadStart ThreadRecorder()
        {
            return () => Record("thread" + (Thread.CurrentThread.ManagedThreadId != mainThread ? " elsewhere" : " main"));
        }

        public static UnhandledExceptionEventHandler UnhandledRecorder()
        {
            return (sender, data) => Record("unhandled " + sender + " " + ((Exception)data.ExceptionObject).Message);
        }

        public static object UnhandledData(string message) { return new UnhandledExceptionEventArgs(new Exception(message), false); }

        public static System.Timers.ElapsedEventHandler ElapsedRecorder()
        {
            return (sender, data) => Record("elapsed " + sender + " " + (data == null ? "without data" : "with data"));
        }

        public static Action<Rovane.Json.JsonData> JsonRecorder() { return node => Record("json " + node.ToJson()); }
        public static Rovane.Json.JsonData Json(string text) { return new Rovane.Json.JsonData(text); }

        public static Predicate<Item> NamePredicate(string wanted)
        {
            return item => { Record("saw " + item.name); return item.name == wanted; };
        }

        public static Item MakeItem(string name) { return new Item(name); }

        static int mainThread;
        public static void MarkMainThread() { mainThread = Thread.CurrentThread.ManagedThreadId; }

        // Engine events through their script API.
        public static int Wire(long handle)
        {
            var clicked = new EngineEvent(handle);
            clicked.AddListener(Thrower("first listener"));
            clicked.AddListener(Recorder("second listener"));
            return clicked.listenerCount;
        }

        public static string RaiseFromScript(long handle)
        {
            new EngineEvent(handle).Invoke();
            Record("script went on");
            return Seen();
        }

        static void OnClick() { Record("click"); }

        public static string AddTwiceRemoveOnce(long handle)
        {
            var clicked = new EngineEvent(handle);
            clicked.AddListener(OnClick);
            clicked.AddListener(OnClick);
            clicked.RemoveListener(OnClick);  // a new delegate of the same method
            int afterOne = clicked.listenerCount;
            clicked.RemoveListener(Recorder("never added"));
            clicked.RemoveAllListeners();
            return afterOne + " " + clicked.listenerCount;
        }

        public static void WireValue(long handle)
        {
            var changed = new EngineEvent<float>(handle);
            changed.AddListener(FloatThrower());
            changed.AddListener(FloatRecorder());
        }

        public static void RaiseValueFromScript(long handle, float value) { new EngineEvent<float>(handle).Invoke(value); }

        public static void WireWrongShape(long handle) { new EngineEvent<float>(handle).AddListener(FloatRecorder()); }

        public static void StartTimers()
        {
            Timers.Delay(0, Thrower("timer"));
            Timers.Delay(0, Recorder("timer ran"));
            long cancelled = Timers.Delay(0, Recorder("cancelled timer ran"));
            Record("cancel " + Timers.Cancel(cancelled) + " " + Timers.Cancel(cancelled));
        }

        public static void LoadText(string path)
        {
            Assets.LoadTextAsync(path, request => Record("loaded " + request.url + " [" + request.error + "] " + request.isDone + " " + request.text));
        }
    }
}
