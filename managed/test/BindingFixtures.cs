// Script types that the class binder's tests fill.
using System;
using System.Globalization;
using System.Threading;

namespace Fixtures
{
    public static class Cultures
    {
        // The calling thread's culture (number formats).
        public static void UseGerman() { Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE"); }
        public static void UseInvariant() { Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture; }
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
}
