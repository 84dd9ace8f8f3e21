// Script behaviours, iterators, exceptions and asynchronous methods for the
// adaptor and redirection tests. Each records what reaches it in Journal, so
// that a test reads the order of events as one text.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Threading;
using System.Threading.Tasks;
using Rovane.Engine;

namespace Fixtures
{
    public static class Journal
    {
        static readonly List<string> entries = new List<string>();

        public static void Add(string entry) { lock (entries) entries.Add(entry); }

        // Everything recorded since the last call, joined with "|".
        public static string Take()
        {
            lock (entries)
            {
                string text = string.Join("|", entries.ToArray());
                entries.Clear();
                return text;
            }
        }
    }

    // Records every life-cycle event it receives.
    public class Recorder : Behaviour
    {
        void Awake() { Journal.Add("Awake"); }
        void OnEnable() { Journal.Add("OnEnable"); }
        void Start() { Journal.Add("Start"); }
        void FixedUpdate() { Journal.Add("FixedUpdate"); }
        void Update() { Journal.Add("Update"); }
        void LateUpdate() { Journal.Add("LateUpdate"); }
        void OnDisable() { Journal.Add("OnDisable"); }
        void OnDestroy() { Journal.Add("OnDestroy"); }
    }

    // The same without Awake.
    public class RecorderWithoutAwake : Behaviour
    {
        void OnEnable() { Journal.Add("OnEnable"); }
        void Start() { Journal.Add("Start"); }
        void FixedUpdate() { Journal.Add("FixedUpdate"); }
        void Update() { Journal.Add("Update"); }
        void LateUpdate() { Journal.Add("LateUpdate"); }
        void OnDisable() { Journal.Add("OnDisable"); }
        void OnDestroy() { Journal.Add("OnDestroy"); }
    }

    // Inherits every event method of Recorder.
    public class DerivedRecorder : Recorder
    {
    }

    // Names itself in each Update; `fail` makes Update throw; `other` is
    // enabled or disabled (`otherEnabled`) from Update.
    public class Updater : Behaviour
    {
        public string label = "?";
        public bool fail;
        public Behaviour other;
        public bool otherEnabled;

        void Update()
        {
            if (fail) throw new InvalidOperationException("update of " + label + " failed");
            Journal.Add(label);
            if (other != null) other.enabled = otherEnabled;
        }
    }

    // Counts Update calls in a static, as game code keeps its state.
    public class UpdateCounter : Behaviour
    {
        public static int updates;

        void Update() { updates++; }
    }

    // Names what touches its object.
    public class ContactWatcher : Behaviour
    {
        void OnTriggerEnter(Collider other) { Journal.Add("trigger enter " + other.sceneObject.name); }
        void OnTriggerStay(Collider other) { Journal.Add("trigger stay " + other.sceneObject.name); }
        void OnTriggerExit(Collider other) { Journal.Add("trigger exit " + other.sceneObject.name); }
        void OnCollisionEnter(Collision contact) { Journal.Add("collision enter " + Describe(contact)); }
        void OnCollisionStay(Collision contact) { Journal.Add("collision stay " + Describe(contact)); }
        void OnCollisionExit(Collision contact) { Journal.Add("collision exit " + Describe(contact)); }

        static string Describe(Collision contact)
        {
            return contact.sceneObject.name + (contact.collider is SphereCollider ? " (sphere)" : " (?)");
        }
    }

    public static class Physics
    {
        // A box of edge `size` at (x, 0, 0) with a watcher on it.
        public static SceneObject Zone(float size, bool trigger, float x)
        {
            var zone = new SceneObject("Zone");
            MoveTo(zone, x);
            BoxCollider box = zone.AddComponent<BoxCollider>();
            box.size = new Vector3(size, size, size);
            box.isTrigger = trigger;
            zone.AddComponent<ContactWatcher>();
            return zone;
        }

        public static SceneObject Ball(float radius, float x)
        {
            var ball = new SceneObject("Ball");
            ball.AddComponent<SphereCollider>().radius = radius;
            MoveTo(ball, x);
            return ball;
        }

        public static void MoveTo(SceneObject target, float x) { target.transform.position = new Vector3(x, 0f, 0f); }
    }

    // A generic script behaviour: each instantiation is a class of its own.
    public class Tagged<T> : Behaviour
    {
        public T value;
        void Awake() { Journal.Add("Awake " + typeof(T).Name); }
        void Update() { Journal.Add("Update " + typeof(T).Name + " " + value); }
    }

    // Calls of the scene object's generic component operations, as a game makes them.
    public static class Components
    {
        public static string AddTagged(SceneObject target)
        {
            Tagged<int> number = target.AddComponent<Tagged<int>>();
            Tagged<string> text = target.AddComponent<Tagged<string>>();
            number.value = 5;
            text.value = "five";
            return number.GetType().Name + " " + ReferenceEquals(target.GetComponent<Tagged<int>>(), number) + " " +
                   ReferenceEquals(target.GetComponent<Tagged<string>>(), text);
        }
        public static string AddClassLibraryGeneric(SceneObject target)
        {
            try
            {
                target.AddComponent<List<int>>();
                return "added";
            }
            catch (Exception error)
            {
                return error.GetType().FullName + ": " + error.Message;
            }
        }
        public static SceneObject NewObject(string name) { return new SceneObject(name); }
        public static Recorder AddRecorder(SceneObject target) { return target.AddComponent<Recorder>(); }
        public static Recorder GetRecorder(SceneObject target) { return target.GetComponent<Recorder>(); }
        public static DerivedRecorder AddDerived(SceneObject target) { return target.AddComponent<DerivedRecorder>(); }
        public static Updater AddUpdater(SceneObject target, string label, bool fail)
        {
            Updater updater = target.AddComponent<Updater>();
            updater.label = label;
            updater.fail = fail;
            return updater;
        }
        public static RoutineRunner AddRunner(SceneObject target) { return target.AddComponent<RoutineRunner>(); }
        public static Text AddText(SceneObject target) { return target.AddComponent<Text>(); }
        public static Text GetText(SceneObject target) { return target.GetComponent<Text>(); }
        public static Button GetButton(SceneObject target) { return target.GetComponent<Button>(); }
        public static Behaviour GetBehaviour(SceneObject target) { return target.GetComponent<Behaviour>(); }
        public static bool SameRecorderTwice(SceneObject target)
        {
            return ReferenceEquals(target.GetComponent<Recorder>(), target.GetComponent<Recorder>());
        }
        public static bool SameObjectBack(SceneObject target)
        {
            return ReferenceEquals(target.GetComponent<Recorder>().sceneObject, target);
        }
        public static void SetEnabled(Behaviour behaviour, bool value) { behaviour.enabled = value; }
        public static void Steer(Updater updater, Behaviour other, bool enabled)
        {
            updater.other = other;
            updater.otherEnabled = enabled;
        }
        public static void SetActive(Component component, bool value) { component.sceneObject.SetActive(value); }
        public static void Destroy(Rovane.Engine.Object target) { Rovane.Engine.Object.Destroy(target); }
        public static SceneObject Copy(SceneObject original) { return Rovane.Engine.Object.Instantiate(original); }
    }

    // Routines as a game writes them.
    public class RoutineRunner : Behaviour
    {
        public IEnumerator Steps()
        {
            Journal.Add("begin " + Time.frameCount);
            yield return null;
            Journal.Add("after null " + Time.frameCount);
            yield return new WaitForSeconds(0.5f);
            Journal.Add("after wait " + Time.time.ToString("F2"));
            yield return Inner();
            Journal.Add("after inner " + Time.frameCount);
        }

        IEnumerator Inner()
        {
            Journal.Add("inner " + Time.frameCount);
            yield return null;
            Journal.Add("inner again " + Time.frameCount);
        }

        public IEnumerator LoadLater(string path)
        {
            AssetRequest request = Assets.LoadAsync<TextAsset>(path);
            Journal.Add("asked, done " + request.isDone);
            yield return request;
            Journal.Add("loaded in frame " + Time.frameCount + ": " + ((TextAsset)request.asset).text);
        }

        public IEnumerator Endless()
        {
            try
            {
                while (true) yield return null;
            }
            finally
            {
                Journal.Add("endless disposed");
            }
        }

        public Coroutine Begin(IEnumerator routine) { return StartCoroutine(routine); }

        public void Stop(Coroutine routine) { StopCoroutine(routine); }

        // Waits for another routine of its own, then notes the frame.
        public IEnumerator WaitFor(Coroutine other)
        {
            yield return other;
            Journal.Add("waited " + Time.frameCount);
        }

        public IEnumerator Count(int frames)
        {
            for (int i = 1; i <= frames; i++)
            {
                yield return null;
                Journal.Add("count " + i);
            }
        }
    }

    // An enumerator whose current element is an explicit interface member only.
    public class ExplicitCurrent : IEnumerator
    {
        int _step;

        object IEnumerator.Current { get { return "step " + _step; } }

        public bool MoveNext() { return ++_step <= 2; }

        public void Reset() { _step = 0; }
    }

    // An enumerator whose MoveNext answers with something else than a bool.
    public class WrongMoveNext
    {
        public int MoveNext() { return 1; }
    }

    // A script exception that keeps the class library's Message (no get_Message of its own).
    public class QuietFailure : Exception
    {
        public QuietFailure() : base("quiet") { }
    }

    // A script exception with its own message and help link.
    public class LoudFailure : Exception
    {
        string _link = "none";

        public override string Message { get { return "loud: " + base.Message; } }

        public override string HelpLink
        {
            get { return _link; }
            set { _link = value; }
        }

        public LoudFailure(string text) : base(text) { }
    }

    // A script exception whose message cannot be read.
    public class UnreadableFailure : Exception
    {
        public override string Message { get { throw new InvalidOperationException("no message today"); } }
    }

    public static class Failures
    {
        public static void ThrowUnreadable() { throw new UnreadableFailure(); }
        public static void ReportUnreadable()
        {
            try
            {
                ThrowUnreadable();
            }
            catch (UnreadableFailure error)
            {
                Debug.LogException(error);
            }
        }
        public static void ThrowQuiet() { throw new QuietFailure(); }
        public static void ThrowLoud(string text) { throw new LoudFailure(text); }
        public static void Report(string text) { Debug.LogException(new LoudFailure(text)); }
    }

    // `await` started on the main thread: where does it resume?
    public static class Awaiting
    {
        public static TaskCompletionSource<int> source;
        public static int mainThreadId;

        public static void Start()
        {
            mainThreadId = Thread.CurrentThread.ManagedThreadId;
            source = new TaskCompletionSource<int>();
            Run();
        }

        // Completes the awaited task from a pool thread and waits until it is set.
        public static void CompleteElsewhere(int value)
        {
            var worker = new Thread(() => source.SetResult(value));
            worker.Start();
            worker.Join();
        }

        static async void Run()
        {
            Journal.Add("before await");
            int value = await source.Task;
            bool onMain = Thread.CurrentThread.ManagedThreadId == mainThreadId;
            Journal.Add("resumed with " + value + (onMain ? " on the main thread" : " elsewhere") + " in frame " + Time.frameCount);
        }
    }

    // A hand-written state machine for the state-machine adaptor.
    public class CountingMachine : System.Runtime.CompilerServices.IAsyncStateMachine
    {
        public int steps;
        public object machine;

        public void MoveNext() { steps++; }

        public void SetStateMachine(System.Runtime.CompilerServices.IAsyncStateMachine stateMachine) { machine = stateMachine; }
    }

    public class NoMoveNext
    {
    }

    // A script message that keeps unknown fields.
    public class KeptMessage : Rovane.Proto.IExtensible
    {
        Rovane.Proto.BufferExtension _extension;

        public Rovane.Proto.BufferExtension GetExtensionObject(bool createIfMissing)
        {
            if (_extension == null && createIfMissing) _extension = new Rovane.Proto.BufferExtension();
            return _extension;
        }

        public int KeptLength() { return _extension == null ? 0 : _extension.length; }
    }

    // Overrides the sample class's method, and one that does not.
    public class LoudExample : ProjectAdapter.ExampleAPI
    {
        public override void ExampleMethod() { Journal.Add("overridden"); }
    }

    public class QuietExample : ProjectAdapter.ExampleAPI
    {
    }

    public class Plain
    {
    }

    public class Named : Behaviour
    {
        public override string ToString() { return "named behaviour"; }
    }
}
