// Script behaviours that note the frames a routine starts and resumes in,
// and whether Start came before their first contact.
using System.Collections;
using Rovane.Engine;

namespace Fixtures
{
    public class RoutineFromEvent : Behaviour
    {
        public string from = "Start";
        bool started;

        void Start() { Begin("Start"); }
        void Update() { Begin("Update"); }

        void Begin(string now)
        {
            if (now != from || started) return;
            started = true;
            StartCoroutine(Frames());
        }

        IEnumerator Frames()
        {
            int first = Time.frameCount;
            yield return null;
            Journal.Add(from + " resumed " + (Time.frameCount - first) + " frame later");
        }
    }

    public class StartBeforeContact : Behaviour
    {
        void Start() { Journal.Add("Start"); }
        void OnTriggerEnter(Collider other) { Journal.Add("TriggerEnter"); }
    }

    public static class FrameOrderSetup
    {
        public static void AddRoutine(SceneObject target, string from)
        {
            target.AddComponent<RoutineFromEvent>().from = from;
        }

        // A trigger zone and, overlapping it, a sphere with the noting behaviour.
        public static void AddContact(SceneObject zone, SceneObject mover)
        {
            zone.AddComponent<BoxCollider>().isTrigger = true;
            mover.AddComponent<SphereCollider>();
            mover.AddComponent<StartBeforeContact>();
        }
    }
}
