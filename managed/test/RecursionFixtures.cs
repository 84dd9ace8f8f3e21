// Methods that call themselves, alone and in a pair, and a method that only
// refers to them: preparing it must not follow the cycle.
namespace Fixtures
{
    public static class Recursion
    {
        public static int calls;

        static int Forever(int n) { return Forever(n + 1) + 1; }

        static int Ping(int n) { return Pong(n + 1); }

        static int Pong(int n) { return Ping(n + 1); }

        static int Countdown(int n) { return n <= 0 ? 0 : Helper(n); }

        static int Helper(int n) { return n; }

        public static void ReferToThem()
        {
            calls++;
            if (calls < 0) calls = Forever(0) + Ping(0) + Countdown(3);
        }

        public static void Overflow() { calls = Forever(0); }
    }
}
