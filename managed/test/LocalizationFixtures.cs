// Script calls of the localisation API for its tests.
using System;
using Rovane.Core;

namespace Fixtures
{
    public static class Texts
    {
        public static string Get(string key) { return Localization.GetString(key); }

        public static string Change(string lang)
        {
            Localization.ChangeLanguage(lang);
            return Localization.CurrentLanguage;
        }

        public static string Current() { return Localization.CurrentLanguage; }

        // Reads the text's key, gives it another, registers it and asks for a refresh.
        public static string Rekey(long handle, string key)
        {
            var text = new LocalizedText(handle);
            string before = text.key;
            text.key = key;
            Localization.AddText(text);
            text.SetText();
            return before;
        }

        public static string ChangeToNull()
        {
            try
            {
                Localization.ChangeLanguage(null);
                return "accepted";
            }
            catch (ArgumentNullException error)
            {
                return error.ParamName;
            }
        }
    }
}
