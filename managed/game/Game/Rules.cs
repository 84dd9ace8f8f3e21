// The rules of Coin Run in this edition of the content. A later edition
// replaces this file (the hot fix changes the rule, not the engine).
namespace HotUpdateScripts
{
    public static class Rules
    {
        public const string Description = "every coin is worth 10";

        // What the coin collected as number `collected` (1, 2, ...) is worth.
        public static int CoinValue(int collected) { return 10; }
    }
}
