// The second edition of the live-reload test's behaviours: `removed` is gone,
// `changedType` has another type, `added` is new, Leftover is gone; OnReload
// reports what the reload carried over.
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
        public int extra = 3;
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
        public int changedType = 9;
        public int added = 42;

        void Awake() { Log.Print(sceneObject.name + " v2 Awake"); }
        void OnEnable() { Log.Print(sceneObject.name + " v2 OnEnable"); }
        void Start() { Log.Print(sceneObject.name + " v2 Start"); }
        void OnDisable() { Log.Print(sceneObject.name + " v2 OnDisable"); }
        void Update() { frames++; }

        void OnReload()
        {
            Log.Print(sceneObject.name + " v2 OnReload frames=" + frames + " title=" + title + " history=" +
                      string.Join(",", history) + " stats=" + stats.hits + "/" + stats.label + " item=" +
                      (item == null ? "none" : item.name + ":" + item.count + ":" + item.extra) + " bag=" + bag.Count +
                      (bag.Count == 2 ? ":" + bag[1].name + ":" + (bag[0] == item) : "") + " peerBack=" +
                      (peer.peer == this) + " peerLive=" + (peer == peer.sceneObject.GetComponent<Tracker>()) +
                      " home=" + (home == null ? "none" : home.name) + " spot=" + spot.x + "," + spot.y + "," + spot.z +
                      " mood=" + mood + " best=" + (best.HasValue ? best.Value.ToString() : "none") + " boxed=" +
                      (boxed is Stats ? ((Stats)boxed).hits + "/" + ((Stats)boxed).label : "none") + " marks=" + (marks == null ? "none" : string.Join(",", marks)) + " scores=" +
                      string.Join(",", scores.Keys) + "/" + string.Join(",", scores.Values) + " callback=" +
                      (callback == null ? "none" : "set") + " actions=" + actions.Count + " changedType=" + changedType + " added=" + added);
        }
    }
}
