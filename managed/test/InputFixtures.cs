// Input, saves and the persistent data folder as a game's scripts use them.
using System;
using System.Globalization;
using System.IO;
using System.Text;
using Rovane.Engine;

namespace Fixtures
{
    // Writes the frame's input into the journal from its Update.
    public class InputProbe : Behaviour
    {
        void Update() { Journal.Add(InputCalls.Frame()); }
    }

    public static class InputCalls
    {
        static string Number(float value) { return value.ToString(CultureInfo.InvariantCulture); }

        // "DH h1 v0 m640,560 t1Began !": Space's states (D down, H held, U up,
        // - none), the axes, the pointer, the touches and "!" for anyKeyDown.
        public static string Frame()
        {
            string space = (Input.GetKeyDown(KeyCode.Space) ? "D" : "") + (Input.GetKey(KeyCode.Space) ? "H" : "") +
                           (Input.GetKeyUp(KeyCode.Space) ? "U" : "");
            Vector3 pointer = Input.mousePosition;
            string touch = "t" + Input.touchCount;
            if (Input.touchCount > 0)
            {
                Touch first = Input.GetTouch(0);
                touch += first.phase + "@" + Number(first.position.x) + "," + Number(first.position.y) + "#" + first.fingerId;
            }
            string mouse = Input.GetMouseButtonDown(0) ? " down" : Input.GetMouseButtonUp(0) ? " up" : Input.GetMouseButton(0) ? " held" : "";
            return (space.Length == 0 ? "-" : space) + " h" + Number(Input.GetAxisRaw("Horizontal")) + " v" +
                   Number(Input.GetAxisRaw("Vertical")) + " m" + Number(pointer.x) + "," + Number(pointer.y) + "," +
                   Number(pointer.z) + " " + touch + mouse + (Input.anyKeyDown ? " !" : "");
        }

        public static InputProbe AddProbe(SceneObject target) { return target.AddComponent<InputProbe>(); }

        // What the calls throw for a bad axis or touch.
        public static string Refusals()
        {
            string result = "";
            try { Input.GetAxisRaw("Jump"); result += "none"; } catch (ArgumentException error) { result += error.GetType().Name; }
            try { Input.GetTouch(0); result += " none"; } catch (ArgumentOutOfRangeException error) { result += " " + error.GetType().Name; }
            return result;
        }

        // "Name=value" for every KeyCode, comma-separated.
        public static string KeyCodes()
        {
            var names = new StringBuilder();
            foreach (KeyCode key in Enum.GetValues(typeof(KeyCode)))
            {
                if (names.Length > 0) names.Append(',');
                names.Append(key).Append('=').Append((int)key);
            }
            return names.ToString();
        }
    }

    public static class SavesCalls
    {
        // Sets, reads back with and without defaults, deletes; then saves.
        public static string Use()
        {
            PlayerPrefs.SetInt("best", 120);
            PlayerPrefs.SetFloat("volume", 0.1f);
            PlayerPrefs.SetString("name", "Ada 李");
            var seen = new StringBuilder();
            seen.Append(PlayerPrefs.GetInt("best")).Append(' ')
                .Append(PlayerPrefs.GetFloat("volume") == 0.1f).Append(' ')
                .Append(PlayerPrefs.GetString("name")).Append(' ')
                .Append(PlayerPrefs.GetInt("missing", 7)).Append(' ')
                .Append(PlayerPrefs.GetInt("missing")).Append(' ')
                .Append(PlayerPrefs.GetString("missing", "none")).Append(' ')
                .Append(PlayerPrefs.GetString("missing").Length).Append(' ')
                .Append(PlayerPrefs.GetFloat("missing", 2.5f).ToString(CultureInfo.InvariantCulture)).Append(' ')
                .Append(PlayerPrefs.GetInt("name", -1)).Append(' ')
                .Append(PlayerPrefs.HasKey("name"));
            PlayerPrefs.DeleteKey("name");
            seen.Append(' ').Append(PlayerPrefs.HasKey("name"));
            PlayerPrefs.Save();
            return seen.ToString();
        }

        public static void DeleteAll() { PlayerPrefs.DeleteAll(); }

        public static string NullKey()
        {
            try { PlayerPrefs.GetInt(null); return "none"; } catch (ArgumentNullException error) { return error.GetType().Name; }
        }

        // Writes a file into the persistent data folder and returns its path.
        public static string WriteIntoPersistentData(string name, string text)
        {
            string path = Path.Combine(Application.persistentDataPath, name);
            File.WriteAllText(path, text);
            return path;
        }
    }
}
