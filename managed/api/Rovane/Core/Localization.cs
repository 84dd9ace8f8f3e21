// The shell's table of localised strings: texts by key in the current
// language, which the player's choice (kept in the preferences) or the
// device's culture decides. Main thread, like the UI it serves.
using System;
using System.Runtime.CompilerServices;

namespace Rovane.Core
{
    public static class Localization
    {
        // The current language code, lower case ("" until one was chosen).
        public static string CurrentLanguage { get { return GetCurrentLanguage(); } }

        // Chooses, stores and applies a language; every registered text shows
        // its text again shortly after.
        public static void ChangeLanguage(string lang)
        {
            if (lang == null) throw new ArgumentNullException("lang");
            ChangeTo(lang);
        }

        // The text for `key` in the current language, or "[invalid key: KEY]".
        public static string GetString(string key)
        {
            if (key == null) throw new ArgumentNullException("key");
            return Lookup(key);
        }

        // Registers a localised text for the refreshes of ChangeLanguage.
        public static void AddText(LocalizedText text)
        {
            if (text == null) throw new ArgumentNullException("text");
            Register(text.handle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string GetCurrentLanguage();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void ChangeTo(string lang);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string Lookup(string key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Register(long handle);
    }

    // The component that shows the localised text for `key` in the text label
    // of its scene object, and again whenever the language changes.
    public class LocalizedText : Rovane.Engine.Component
    {
        internal LocalizedText() { }

        public LocalizedText(long handle) : base(handle) { }

        public string key
        {
            get { return GetKey(handle); }
            set { SetKey(handle, value ?? ""); }
        }

        // Shows the text for `key` again, a tenth of a second from now.
        public void SetText() { Refresh(handle); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string GetKey(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetKey(long handle, string key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Refresh(long handle);
    }
}
