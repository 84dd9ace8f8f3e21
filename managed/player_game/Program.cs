// A game that is played and remembers: the tests of `rovane run --input` and
// of the saves publish it. Each start counts itself in PlayerPrefs (saved at
// once); a behaviour writes a log line for every key and button that goes
// down or up, and for each change of the horizontal axis.
using System.Globalization;
using Rovane.Core;
using Rovane.Engine;

namespace HotUpdateScripts
{
    public static class Program
    {
        public static void RunGame()
        {
            int runs = PlayerPrefs.GetInt("runs") + 1;
            PlayerPrefs.SetInt("runs", runs);
            float best = PlayerPrefs.GetFloat("best", 0.25f);
            PlayerPrefs.SetFloat("best", best * 3f);
            PlayerPrefs.Save();
            // Not saved here: written when the app ends normally.
            PlayerPrefs.SetString("last", "start " + runs);
            Log.Print("player: start " + runs + ", best " + best.ToString("R", CultureInfo.InvariantCulture) +
                      ", data folder " + (System.IO.Directory.Exists(Application.persistentDataPath) ? "present" : "missing"));
            new SceneObject("Player").AddComponent<Player>();
        }
    }

    public class Player : Behaviour
    {
        static readonly KeyCode[] watched = { KeyCode.Space, KeyCode.LeftArrow, KeyCode.RightArrow, KeyCode.A, KeyCode.Q };
        float axis;

        static string Number(float value) { return value.ToString(CultureInfo.InvariantCulture); }

        void Update()
        {
            foreach (KeyCode key in watched)
            {
                if (Input.GetKeyDown(key)) Log.Print("player: " + key + " down");
                if (Input.GetKeyUp(key)) Log.Print("player: " + key + " up");
            }
            Vector3 pointer = Input.mousePosition;
            if (Input.GetMouseButtonDown(0)) Log.Print("player: button 0 down at " + Number(pointer.x) + "," + Number(pointer.y));
            if (Input.GetMouseButtonUp(0)) Log.Print("player: button 0 up at " + Number(pointer.x) + "," + Number(pointer.y));
            float now = Input.GetAxisRaw("Horizontal");
            if (now != axis) Log.Print("player: Horizontal " + Number(now));
            axis = now;
        }
    }
}
