// Script behaviours for the behaviour benchmarks: an empty Update (kept out
// of line, so that a managed loop calls it as the engine must), and the
// managed loops that call the same methods for comparison.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Rovane.Engine;

namespace Fixtures
{
    public class EmptyUpdate : Behaviour
    {
        [MethodImpl(MethodImplOptions.NoInlining)]
        public void Update() { }
    }

    public static class EmptyUpdates
    {
        static readonly List<EmptyUpdate> behaviours = new List<EmptyUpdate>();
        static EmptyUpdate[] direct = new EmptyUpdate[0];
        static Action[] delegates = new Action[0];

        // `count` scene objects, each with an EmptyUpdate.
        public static void Make(int count)
        {
            for (int i = 0; i < count; i++) behaviours.Add(new SceneObject("bench " + i).AddComponent<EmptyUpdate>());
            direct = behaviours.ToArray();
            delegates = new Action[direct.Length];
            for (int i = 0; i < direct.Length; i++) delegates[i] = direct[i].Update;
        }

        public static EmptyUpdate First() { return direct[0]; }

        // Every Update called directly from one loop.
        public static void CallDirect()
        {
            EmptyUpdate[] all = direct;
            for (int i = 0; i < all.Length; i++) all[i].Update();
        }

        // The same through a delegate per behaviour, as code that finds methods by name must.
        public static void CallDelegates()
        {
            Action[] all = delegates;
            for (int i = 0; i < all.Length; i++) all[i]();
        }
    }
}
