// Script types that the class binder's tests bind and fill.
using System;
using System.Globalization;
using System.Text;
using System.Threading;
using Rovane.Core;
using Rovane.Engine;

namespace Fixtures
{
    public static class Cultures
    {
        // The calling thread's culture (number formats).
        public static void UseGerman() { Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE"); }
        public static void UseInvariant() { Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture; }
        public static void Use(string name) { Thread.CurrentThread.CurrentCulture = new CultureInfo(name); }
        public static string CurrentName() { return CultureInfo.CurrentCulture.Name; }
        // A value's invariant text, whatever the current culture.
        public static string Invariant(object value) { return string.Format(CultureInfo.InvariantCulture, "{0}", value); }
    }

    // What the bound types saw, "a|b|c".
    public static class BindingJournal
    {
        static readonly StringBuilder entries = new StringBuilder();

        public static void Add(string entry)
        {
            if (entries.Length > 0) entries.Append('|');
            entries.Append(entry);
        }

        public static string Take()
        {
            string taken = entries.ToString();
            entries.Length = 0;
            return taken;
        }
    }

    public class BindingTarget
    {
        public int count;
        public short small;
        string _secret = "";
        public static long total;
        string title;

        public string Title
        {
            get { return title; }
            set { title = value; }
        }

        public string Refusing
        {
            set { throw new InvalidOperationException("refused " + value); }
        }

        public string Secret { get { return _secret; } }
    }

    // A script behaviour with a member for every kind of value.
    public class Bound : Behaviour
    {
        public int shortValue;
        public ushort ushortValue;
        public short intValue;
        public uint uintValue;
        public long longValue;
        public ulong ulongValue;
        public float floatValue;
        public decimal decimalValue;
        public double doubleValue;
        public string stringValue;
        public bool boolValue;
        public SceneObject target;
        public Text label;
        public Transform place;
        public Marker marker;
        public Collider hit;
        public TextAsset asset;
        public int initialised = 7;
        public bool constructed;
        string _hidden = "";
        int _count;

        public Bound() { constructed = true; }

        public int Count
        {
            get { return _count; }
            set { _count = value; }
        }

        public string hidden { get { return _hidden; } }

        void Awake() { BindingJournal.Add("Bound.Awake enabled=" + enabled); }
        void OnEnable() { BindingJournal.Add("Bound.OnEnable"); }
        void Update() { BindingJournal.Add("Bound.Update"); }
    }

    // A script behaviour that other records find by its short name.
    // Members whose type is not the value kind's own: widened numbers, a
    // boxed value, a nullable, a static field and a property.
    public class Widening : Behaviour
    {
        public long wide;
        public double precise;
        public float single;
        public object anything;
        public IComparable comparable;
        public int? maybe;
        public static long shared;
        long _total;

        public long Total
        {
            get { return _total; }
            set { _total = value; }
        }
    }

    public class Marker : Behaviour
    {
        public string tag;
        public Bound owner;
    }

    public class Player : RBehaviour
    {
        public int lives;

        void Awake() { BindingJournal.Add("Player.Awake " + (_sceneObject == null ? "none" : _sceneObject.name)); }
        void Update() { BindingJournal.Add("Player.Update"); }
    }

    // Neither a behaviour nor an RBehaviour.
    public class Plain
    {
        public string note;

        void Awake() { BindingJournal.Add("Plain.Awake"); }
    }

    // A constructor that fails.
    public class Failing : Behaviour
    {
        public Failing() { throw new InvalidOperationException("no"); }
    }

    // Made by script code: a record built at run time and bound through AddClass.
    public static class RuntimeBinding
    {
        public static string BindPlayer(ClassBind binder)
        {
            var record = new _ClassBind();
            record.Namespace = "Fixtures";
            record.Class = "Player";
            record.ActiveAfter = true;
            return binder.AddClass(record);
        }

        public static string Describe()
        {
            var record = new _ClassBind();
            return record.Namespace + "|" + record.Class + "|" + record.ActiveAfter + "|" + record.UseConstructor;
        }
    }
}

namespace Fixtures
{
    public static class BindingProbe
    {
        // The name of the scene object a wrapper stands for (itself or a component's object).
        public static string ObjectName(object wrapper)
        {
            var sceneObject = wrapper as SceneObject;
            if (sceneObject != null) return sceneObject.name;
            var component = wrapper as Component;
            if (component != null) return component.sceneObject.name;
            var marker = wrapper as Behaviour;
            return marker != null ? marker.sceneObject.name : "?";
        }
    }
}

namespace Fixtures
{
    // Ten members of the kinds bindings fill, for the binding benchmark.
    public class BenchTarget : Behaviour
    {
        public int a;
        public short b;
        public long c;
        public float d;
        public double e;
        public string f;
        public bool g;
        public uint h;
        public ushort i;
        public decimal j;

        // What the binder does for `count` records, written directly in C#:
        // the instances made and their ten members set from the same texts.
        public static int CreateDirect(int count)
        {
            var made = new BenchTarget[count];
            for (int n = 0; n < count; ++n)
            {
                var target = new BenchTarget();
                target.a = short.Parse("12");
                target.b = short.Parse("7");
                target.c = long.Parse("-9000000000");
                target.d = float.Parse("2.5");
                target.e = double.Parse("0.125");
                target.f = "text";
                target.g = "TRUE".ToLowerInvariant() == "true";
                target.h = uint.Parse("40000");
                target.i = ushort.Parse("65000");
                target.j = decimal.Parse("19.90");
                made[n] = target;
            }
            return made.Length;
        }
    }
}
