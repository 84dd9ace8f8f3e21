// The game's saves: integers, floats and texts by key, kept on the device in
// the persistent data folder ("playerprefs.json"), apart from the downloaded
// content, so that updates and the launcher's "Clear" keep them. Changes are
// written atomically at Save() and when the app ends normally; what Save()
// wrote survives a crash. A key holds one kind of value: reading it as
// another kind gives the default. Main thread only.
using System;
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public static class PlayerPrefs
    {
        public static void SetInt(string key, int value) { StoreInt(Checked(key), value); }
        public static int GetInt(string key) { return GetInt(key, 0); }
        public static int GetInt(string key, int defaultValue) { return ReadInt(Checked(key), defaultValue); }

        public static void SetFloat(string key, float value) { StoreFloat(Checked(key), value); }
        public static float GetFloat(string key) { return GetFloat(key, 0f); }
        public static float GetFloat(string key, float defaultValue) { return ReadFloat(Checked(key), defaultValue); }

        public static void SetString(string key, string value)
        {
            if (value == null) throw new ArgumentNullException("value");
            StoreString(Checked(key), value);
        }
        public static string GetString(string key) { return GetString(key, ""); }
        public static string GetString(string key, string defaultValue) { return ReadString(Checked(key), defaultValue ?? ""); }

        public static bool HasKey(string key) { return Contains(Checked(key)); }
        public static void DeleteKey(string key) { Remove(Checked(key)); }
        public static void DeleteAll() { RemoveAll(); }

        // Writes the saves now. Throws InvalidOperationException when the
        // file cannot be written (the values stay, a later Save tries again).
        public static void Save()
        {
            if (!Write()) throw new InvalidOperationException("the saves could not be written (see the log)");
        }

        static string Checked(string key)
        {
            if (key == null) throw new ArgumentNullException("key");
            return key;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void StoreInt(string key, int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int ReadInt(string key, int defaultValue);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void StoreFloat(string key, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float ReadFloat(string key, float defaultValue);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void StoreString(string key, string value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string ReadString(string key, string defaultValue);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool Contains(string key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Remove(string key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void RemoveAll();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool Write();
    }
}
