// Script types for the script runtime's own tests: per-domain statics touched
// from native calls, script-started threads, framework work.
using System;
using System.Threading;

namespace Fixtures
{
    public static class Counter
    {
        public static int count;

        public static void Increment() { count++; }
        public static int Value() { return count; }
        public static void Reset() { count = 0; }
        public static string DomainName() { return AppDomain.CurrentDomain.FriendlyName; }
    }
}
