// The second edition's rule, shipped as a hot fix of the game assembly: every
// third coin is a gold coin.
namespace HotUpdateScripts
{
    public static class Rules
    {
        public const string Description = "every coin is worth 10, every third one is gold and worth 50";

        public static int CoinValue(int collected) { return collected % 3 == 0 ? 50 : 10; }
    }
}
