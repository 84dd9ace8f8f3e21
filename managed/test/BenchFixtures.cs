// Script types for the benchmarks of JSON and delegate calls.
using System.Collections.Generic;
using Rovane.Core;
using Rovane.Engine.Events;
using Rovane.Json;

namespace Fixtures
{
    public class BenchRecord
    {
        public string name;
        public int hp;
        public int level;
        public bool boss;
        public double weight;
        public List<int> drops;
    }

    public class BenchProtectedRecord
    {
        public RString name;
        public RInt hp;
        public RInt level;
        public RBool boss;
        public RDouble weight;
        public List<int> drops;
    }

    public static class Bench
    {
        static List<BenchRecord> records;
        static List<BenchProtectedRecord> protectedRecords;
        static int calls;

        public static void MakeRecords(int count)
        {
            records = new List<BenchRecord>(count);
            protectedRecords = new List<BenchProtectedRecord>(count);
            for (int i = 0; i < count; i++)
            {
                records.Add(new BenchRecord { name = "enemy " + i, hp = i * 3, level = i % 50, boss = i % 97 == 0, weight = i * 0.5, drops = new List<int> { i, i + 1, i + 2 } });
                protectedRecords.Add(new BenchProtectedRecord { name = "enemy " + i, hp = i * 3, level = i % 50, boss = i % 97 == 0, weight = i * 0.5, drops = new List<int> { i, i + 1, i + 2 } });
            }
        }

        public static string RecordsToJson() { return JsonMapper.ToJson(records); }
        public static int RecordsFromJson(string json) { return JsonMapper.ToObject<List<BenchRecord>>(json).Count; }
        public static string ProtectedRecordsToJson() { return JsonMapper.ToJson(protectedRecords); }
        public static int ProtectedRecordsFromJson(string json) { return JsonMapper.ToObject<List<BenchProtectedRecord>>(json).Count; }

        // The listener's method: a raw native call into it is the least a click can cost.
        public static void Count() { calls++; }

        public static EventCallback Listener() { return Count; }

        // Calls `listener` `count` times from managed code.
        public static int CallDirectly(EventCallback listener, int count)
        {
            for (int i = 0; i < count; i++) listener();
            return calls;
        }
    }
}
