// Added to the game assembly in the second edition of the demo content, so
// that the assembly the server publishes differs from the shipped one.
namespace HotUpdateScripts
{
    public static class Edition
    {
        public const int Number = 2;
        public const string Name = "second edition";
    }
}
