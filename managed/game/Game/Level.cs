// A level of Coin Run as its text asset stores it (JSON, read with JsonMapper).
using System.Collections.Generic;

namespace HotUpdateScripts
{
    public class Level
    {
        public string name;
        public List<CoinSpot> coins = new List<CoinSpot>();
    }

    public class CoinSpot
    {
        public float x;
        public float y;
    }
}
