// The first edition of the live-reload test's behaviours (v2/ holds the
// second): a tracker whose fields cover what a reload carries over, and a
// behaviour the second edition no longer has.
using System;
using System.Collections;
using System.Collections.Generic;
using Rovane.Core;
using Rovane.Engine;

namespace ReloadFixtures
{
    public struct Stats
    {
        public int hits;
        public string label;
    }

    public class Item
    {
        public string name;
        public int count;
    }

    public enum Mood { Calm, Busy }

    public class Tracker : Behaviour
    {
        public int frames;
        public string title = "t";
        public List<int> history = new List<int>();
        public Stats stats;
        public Item item;
        public List<Item> bag = new List<Item>();
        public Tracker peer;
        public SceneObject home;
        public Vector3 spot;
        public Mood mood = Mood.Calm;
        public int? best;
        public object boxed;
        public int[] marks;
        public Dictionary<string, int> scores = new Dictionary<string, int>();
        public Action callback;
        public List<Action> actions = new List<Action>();
        public float changedType = 1.5f;
        public int removed = 5;

        void Awake() { Log.Print(sceneObject.name + " v1 Awake"); }
        void OnEnable() { Log.Print(sceneObject.name + " v1 OnEnable"); }
        void Start() { StartCoroutine(Steps()); }
        void OnDisable() { Log.Print(sceneObject.name + " v1 OnDisable"); }

        void Update()
        {
            frames++;
            history.Add(frames);
        }

        IEnumerator Steps()
        {
            for (;;)
            {
                Log.Print(sceneObject.name + " v1 routine");
                yield return null;
            }
        }
    }

    public class Leftover : Behaviour
    {
        void Update() { }
    }

    public static class Stage
    {
        public static void Build()
        {
            var a = new SceneObject("A").AddComponent<Tracker>();
            var b = new SceneObject("B").AddComponent<Tracker>();
            a.peer = b;
            b.peer = a;
            a.title = "t!";
            a.stats = new Stats { hits = 2, label = "x" };
            a.item = new Item { name = "i", count = 4 };
            a.bag.Add(a.item);
            a.bag.Add(new Item { name = "j", count = 5 });
            a.home = SceneObject.Find("B");
            a.spot = new Vector3(1f, 2f, 3f);
            a.mood = Mood.Busy;
            a.best = 12;
            a.boxed = new Stats { hits = 6, label = "y" };
            a.marks = new[] { 7, 8 };
            a.scores["gold"] = 3;
            a.scores["silver"] = 1;
            a.callback = () => { };
            a.actions.Add(a.callback);
            a.changedType = 2.5f;
            b.enabled = false;
            new SceneObject("C").AddComponent<Leftover>();
        }
    }
}
