// A game whose entry fails as it starts: the tests of the launcher's return
// to the content that last worked publish it as a version that cannot start.
using System;
using Rovane.Core;

namespace HotUpdateScripts
{
    public static class Program
    {
        public static void RunGame()
        {
            Log.Print("HotUpdateScripts: RunGame of an edition that cannot start");
            throw new InvalidOperationException("this edition cannot start");
        }
    }
}
