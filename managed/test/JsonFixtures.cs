// Script records for the JSON tests: a level with nested lists, arrays,
// dictionaries, structs, enumerations, properties and every protected value
// type, and calls that write and read them through the script API.
using System;
using System.Collections.Generic;
using System.Globalization;
using Rovane.Core;
using Rovane.Json;

namespace Fixtures
{
    public enum Difficulty { Easy, Normal, Hard = 5 }

    public struct Position
    {
        public int x;
        public int y;
    }

    public class Enemy
    {
        public string name;
        public int hp;
        public RInt power;
        public float speed;
    }

    // A record that cannot be made.
    public class Unmakeable
    {
        public int value;
        public Unmakeable() { throw new InvalidOperationException("no such record"); }
    }

    public class Level
    {
        public string title;
        public RInt score;
        public RBool unlocked;
        public RString secret;
        public RChar grade;
        public RLong big;
        public RDouble ratio;
        public RFloat drift;
        public RDecimal price;
        public RByte lives;
        public RSByte offset;
        public RShort depth;
        public RUShort width;
        public RUInt seed;
        public RULong hash;
        public List<Enemy> enemies = new List<Enemy>();
        public List<List<int>> waves;
        public int[] stars;
        public Dictionary<string, Position> spawns;
        public Position start;
        public Difficulty difficulty;
        public char mark;
        public decimal cost;
        public double weight;
        public object extra;
        public readonly int version = 3;
        public int Bonus { get; set; }
        public int Doubled { get { return Bonus * 2; } }
        public static int created;
        int _hidden = 11;
        public int Hidden() { return _hidden; }
    }

    public class Vault
    {
        public int plainCoins;
        public RInt coins;
        public RLong gems;
        public RString code;
    }

    public static class JsonCalls
    {
        public static Level MakeLevel()
        {
            var level = new Level();
            level.title = "Caves \"deep\"";
            level.score = -5;
            level.unlocked = true;
            level.secret = "s3cr3t";
            level.grade = 'A';
            level.big = -9000000000L;
            level.ratio = 0.25;
            level.drift = 1.5f;
            level.price = 12.75m;
            level.lives = 3;
            level.offset = -2;
            level.depth = -300;
            level.width = 640;
            level.seed = 4000000000u;
            level.hash = 18000000000000000000ul;
            level.enemies.Add(new Enemy { name = "bat", hp = 3, power = 7, speed = 2.5f });
            level.enemies.Add(new Enemy { name = "troll", hp = 40, power = -1, speed = 0.5f });
            level.waves = new List<List<int>> { new List<int> { 1, 2 }, new List<int>(), new List<int> { 3 } };
            level.stars = new[] { 1, 0, 1 };
            level.spawns = new Dictionary<string, Position> { { "north", new Position { x = 1, y = -2 } }, { "south", new Position { x = 0, y = 9 } } };
            level.start = new Position { x = 4, y = 5 };
            level.difficulty = Difficulty.Hard;
            level.mark = 'é';
            level.cost = 3.5m;
            level.weight = 1e-3;
            level.extra = "more";
            level.Bonus = 21;
            return level;
        }

        public static string ToJson(object value) { return JsonMapper.ToJson(value); }

        public static string LevelJson() { return JsonMapper.ToJson(MakeLevel()); }

        // Writes the level, reads it back, and writes what was read.
        public static string RoundTrip(string json) { return JsonMapper.ToJson(JsonMapper.ToObject<Level>(json)); }

        // What a read level holds, member by member, as scripts see it.
        public static string Describe(string json)
        {
            Level l = JsonMapper.ToObject<Level>(json);
            var parts = new List<string>();
            parts.Add(l.title);
            parts.Add(((int)l.score).ToString());
            parts.Add(((bool)l.unlocked).ToString());
            parts.Add(l.secret);
            parts.Add(((int)(char)l.grade).ToString());
            parts.Add(((long)l.big).ToString());
            parts.Add(((double)l.ratio).ToString(CultureInfo.InvariantCulture));
            parts.Add(((float)l.drift).ToString(CultureInfo.InvariantCulture));
            parts.Add(((decimal)l.price).ToString(CultureInfo.InvariantCulture));
            parts.Add(l.lives + "," + l.offset + "," + l.depth + "," + l.width + "," + l.seed + "," + l.hash);
            foreach (Enemy e in l.enemies) parts.Add(e.name + ":" + e.hp + ":" + e.power + ":" + e.speed.ToString(CultureInfo.InvariantCulture));
            var waves = new List<string>();
            foreach (List<int> wave in l.waves) waves.Add(string.Join("+", wave));
            parts.Add(string.Join("/", waves));
            parts.Add(string.Join("", l.stars));
            var spawns = new List<string>();
            foreach (var pair in l.spawns) spawns.Add(pair.Key + "=" + pair.Value.x + ";" + pair.Value.y);
            parts.Add(string.Join(",", spawns));
            parts.Add(l.start.x + ";" + l.start.y);
            parts.Add(l.difficulty.ToString());
            parts.Add(((int)l.mark).ToString());
            parts.Add(l.cost.ToString(CultureInfo.InvariantCulture));
            parts.Add(l.weight.ToString(CultureInfo.InvariantCulture));
            parts.Add(l.extra == null ? "null" : l.extra.GetType().Name + " " + l.extra);
            parts.Add(l.Bonus + " " + l.Doubled + " " + l.version + " " + l.Hidden());
            return string.Join("|", parts.ToArray());
        }

        public static string ReadError(string json)
        {
            try
            {
                JsonMapper.ToObject<Level>(json);
                return "no error";
            }
            catch (Exception error)
            {
                return error.GetType().FullName + ": " + error.Message;
            }
        }

        public static string ListOfLevels(string json)
        {
            List<Enemy> enemies = JsonMapper.ToObject<List<Enemy>>(json);
            return enemies.Count + " " + enemies[enemies.Count - 1].name + " " + JsonMapper.ToJson(enemies);
        }

        // A protected value written as JSON, made from its plain text.
        public static string ProtectedToJson(string kind, string text)
        {
            var c = CultureInfo.InvariantCulture;
            switch (kind)
            {
                case "RInt": return JsonMapper.ToJson((RInt)int.Parse(text, c));
                case "RBool": return JsonMapper.ToJson((RBool)bool.Parse(text));
                case "RByte": return JsonMapper.ToJson((RByte)byte.Parse(text, c));
                case "RLong": return JsonMapper.ToJson((RLong)long.Parse(text, c));
                case "RSByte": return JsonMapper.ToJson((RSByte)sbyte.Parse(text, c));
                case "RShort": return JsonMapper.ToJson((RShort)short.Parse(text, c));
                case "RUInt": return JsonMapper.ToJson((RUInt)uint.Parse(text, c));
                case "RULong": return JsonMapper.ToJson((RULong)ulong.Parse(text, c));
                case "RUShort": return JsonMapper.ToJson((RUShort)ushort.Parse(text, c));
                case "RChar": return JsonMapper.ToJson((RChar)text[0]);
                case "RString": return JsonMapper.ToJson((RString)text);
                case "RFloat": return JsonMapper.ToJson((RFloat)float.Parse(text, c));
                case "RDecimal": return JsonMapper.ToJson((RDecimal)decimal.Parse(text, c));
                case "RDouble": return JsonMapper.ToJson((RDouble)double.Parse(text, c));
                case "float": return JsonMapper.ToJson(float.Parse(text, c));
            }
            throw new ArgumentException(kind);
        }

        // A protected value read from JSON, as its plain value's invariant text.
        public static string ProtectedFromJson(string kind, string json)
        {
            var c = CultureInfo.InvariantCulture;
            try
            {
                switch (kind)
                {
                    case "RInt": return ((int)JsonMapper.ToObject<RInt>(json)).ToString(c);
                    case "RBool": return ((bool)JsonMapper.ToObject<RBool>(json)).ToString();
                    case "RByte": return ((byte)JsonMapper.ToObject<RByte>(json)).ToString(c);
                    case "RLong": return ((long)JsonMapper.ToObject<RLong>(json)).ToString(c);
                    case "RSByte": return ((sbyte)JsonMapper.ToObject<RSByte>(json)).ToString(c);
                    case "RShort": return ((short)JsonMapper.ToObject<RShort>(json)).ToString(c);
                    case "RUInt": return ((uint)JsonMapper.ToObject<RUInt>(json)).ToString(c);
                    case "RULong": return ((ulong)JsonMapper.ToObject<RULong>(json)).ToString(c);
                    case "RUShort": return ((ushort)JsonMapper.ToObject<RUShort>(json)).ToString(c);
                    case "RChar": return ((int)(char)JsonMapper.ToObject<RChar>(json)).ToString(c);
                    case "RString": { string s = JsonMapper.ToObject<RString>(json); return s ?? "<null>"; }
                    case "RFloat": return ((float)JsonMapper.ToObject<RFloat>(json)).ToString(c);
                    case "RDecimal": return ((decimal)JsonMapper.ToObject<RDecimal>(json)).ToString(c);
                    case "RDouble": return ((double)JsonMapper.ToObject<RDouble>(json)).ToString(c);
                    case "float": return JsonMapper.ToObject<float>(json).ToString(c);
                }
            }
            catch (Exception error)
            {
                return "error " + error.Message;
            }
            throw new ArgumentException(kind);
        }

        // A float or double given by its bits, written to JSON and read back:
        // "JSON|bits read back".
        public static string BitsRoundTrip(string kind, long bits)
        {
            switch (kind)
            {
                case "float":
                {
                    string json = JsonMapper.ToJson(SingleOf(bits));
                    return json + "|" + BitsOf(JsonMapper.ToObject<float>(json));
                }
                case "RFloat":
                {
                    string json = JsonMapper.ToJson((RFloat)SingleOf(bits));
                    return json + "|" + BitsOf((float)JsonMapper.ToObject<RFloat>(json));
                }
                case "double":
                {
                    string json = JsonMapper.ToJson(BitConverter.Int64BitsToDouble(bits));
                    return json + "|" + BitConverter.DoubleToInt64Bits(JsonMapper.ToObject<double>(json));
                }
                case "RDouble":
                {
                    string json = JsonMapper.ToJson((RDouble)BitConverter.Int64BitsToDouble(bits));
                    return json + "|" + BitConverter.DoubleToInt64Bits((double)JsonMapper.ToObject<RDouble>(json));
                }
            }
            throw new ArgumentException(kind);
        }

        static float SingleOf(long bits) { return BitConverter.ToSingle(BitConverter.GetBytes((int)bits), 0); }
        static long BitsOf(float value) { return (uint)BitConverter.ToInt32(BitConverter.GetBytes(value), 0); }

        // The name of the culture script code formats and parses in.
        public static string CultureName() { return CultureInfo.CurrentCulture.Name; }
        public static string VectorTexts()
        {
            return new Rovane.Engine.Vector2(1.5f, -2f) + " " + new Rovane.Engine.Vector3(0.2f, 2f, -3.5f) + " " +
                   new Rovane.Engine.Quaternion(0f, 0f, 0.5f, 1f);
        }

        public static Vault MakeVault(int coins, long gems, string code)
        {
            var vault = new Vault();
            vault.plainCoins = coins;
            vault.coins = coins;
            vault.gems = gems;
            vault.code = code;
            return vault;
        }

        public static string VaultText(Vault vault) { return vault.plainCoins + " " + vault.coins + " " + vault.gems + " " + vault.code; }

        // The plain operators through the implicit conversions.
        public static string Arithmetic(int a, int b)
        {
            RInt x = a;
            RInt y = b;
            RInt sum = x + y;
            sum += 3;
            sum++;
            RInt product = x * y - x / y % 3;
            RLong wide = x * 1000000000L;
            RBool less = x < y;
            RBool both = less && !(x == y);
            RFloat half = x / 2f;
            half *= 3;
            RDouble precise = y + 0.5;
            RDecimal money = 1.10m;
            money += x;
            RString text = "n=";
            text += x;
            RChar letter = 'a';
            letter++;
            RShort shifted = (short)(x << 2);
            RUInt masked = (uint)(x & 0xff) | 0x100u;
            return string.Join(",", new object[] { sum, product, wide, less, both, half, precise, money, text, letter, shifted, masked, sum == product, sum.Equals((RInt)(a + b + 4)), sum.CompareTo((RInt)0) }).Replace(',', ';');
        }
    }
}
