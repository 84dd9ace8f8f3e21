// Script types for the script runtime's own tests: per-domain statics touched
// from native calls, script-started threads, framework work.
using System;
using System.Threading;

namespace Fixtures
{
    public static class Counter
    {
        public static int count;

        public static void Increment() { count++; }
        public static int Value() { return count; }
        public static void Reset() { count = 0; }
        public static string DomainName() { return AppDomain.CurrentDomain.FriendlyName; }
    }
}

namespace Fixtures
{
    public static class Threads
    {
        public static int after;

        // Starts a thread that fails without catching, waits for it to end
        // and tells whether the caller goes on.
        public static bool RunFailingThread(string message)
        {
            var thread = new Thread(() => Fail(message));
            thread.Start();
            thread.Join();
            after++;
            return true;
        }

        // The same on the thread pool: true once the item has failed.
        public static bool RunFailingPoolItem(string message)
        {
            var started = new ManualResetEvent(false);
            ThreadPool.QueueUserWorkItem(state => { started.Set(); Fail(message); });
            started.WaitOne();
            after++;
            return true;
        }

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
        static void Fail(string message)
        {
            throw new InvalidOperationException(message);
        }
    }
}

namespace Fixtures
{
    // Script threads that write and read the frame-rate figure until stopped.
    public static class FpsThreads
    {
        static Thread[] threads;
        static volatile bool stop;
        static int strange;

        public static void Start(int count)
        {
            stop = false;
            strange = 0;
            threads = new Thread[count];
            for (int i = 0; i < count; i++)
            {
                float mine = 1000 + i;
                threads[i] = new Thread(() =>
                {
                    while (!stop)
                    {
                        Rovane.Core.GameStats.fps = mine;
                        float seen = Rovane.Core.GameStats.fps;
                        // Any figure but a whole number from 0 to 2000 was torn.
                        if (seen < 0 || seen > 2000 || seen != (int)seen) Interlocked.Increment(ref strange);
                    }
                });
                threads[i].Start();
            }
        }

        // Stops and joins the threads; the number of figures read that no one wrote.
        public static int Stop()
        {
            stop = true;
            foreach (var thread in threads) thread.Join();
            return strange;
        }
    }
}

namespace Fixtures
{
    using System.Collections.Generic;

    public class Creature { }

    // Script delegates of many shapes, for the checks of delegate signatures.
    public static class Shapes
    {
        public static Action<int, object> IntObject() { return (a, b) => { }; }
        public static Action<int, string> IntString() { return (a, b) => { }; }
        public static Action<int, object, int> IntObjectInt() { return (a, b, c) => { }; }
        public static Action<List<int>> IntList() { return list => { }; }
        public static Action<List<string>> StringList() { return list => { }; }
        public static Action<List<List<int>>> IntListList() { return list => { }; }
        public static Action<List<Creature>> CreatureList() { return list => { }; }
        public static Action<List<object>> ObjectList() { return list => { }; }
        public static Action<Creature> OneCreature() { return dog => { }; }
        public static Action<object> OneObject() { return value => { }; }
        public static Action<Rovane.Engine.SceneObject> OneSceneObject() { return value => { }; }
        public static Action<object[]> ObjectArray() { return values => { }; }
        public static Action<string[]> StringArray() { return values => { }; }
        public static Func<Creature, Creature, int> CompareCreatures() { return (a, b) => 0; }
        public static Func<Creature, Creature, string> NameCreatures() { return (a, b) => ""; }
        public static Func<List<int>, bool> IntListPredicate() { return list => true; }
        public static Func<List<int>, int> IntListCount() { return list => list.Count; }
        public static Func<int, object> IntToObject() { return number => null; }
    }
}

namespace Fixtures
{
    using System.Collections.Generic;
    using System.Text.RegularExpressions;

    // Work done inside the framework's assemblies, each call one framework
    // operation on prepared data (no script loop around it): mscorlib's text
    // casing, System's regular expressions, System.Core's hash set.
    public static class FrameworkWork
    {
        static string text;
        static string[] words;
        static Regex pattern;

        public static void Prepare()
        {
            var builder = new System.Text.StringBuilder();
            for (int i = 0; i < 2000; i++) builder.Append("abc").Append(i).Append(' ');
            text = builder.ToString();
            words = text.Split(' ');
            pattern = new Regex("[a-z]+[0-9]+");
        }

        public static int Corlib() { return text.ToUpperInvariant().Length; }
        public static int SystemRegex() { return pattern.Matches(text).Count; }
        public static int CoreSet() { return new HashSet<string>(words).Count; }
    }
}
