// A long kept masked in memory: it converts to and from long implicitly,
// so every operator of long applies to it, and it formats, compares and
// hashes as its long. default(RLong) is 0. Immutable value.
using System;

namespace Rovane.Core
{
    public struct RLong : IEquatable<RLong>, IComparable<RLong>, IComparable, IFormattable
    {
        readonly ulong _key;
        readonly ulong _masked;

        public RLong(long value)
        {
            _key = ProtectedValue.NextLongKey();
            _masked = (ulong)((ulong)value ^ _key);
        }

        long Value { get { return (long)(_masked ^ _key); } }

        public static implicit operator long(RLong value) { return value.Value; }
        public static implicit operator RLong(long value) { return new RLong(value); }
        // The value one up or down, as long's own ++ and -- make it.
        public static RLong operator ++(RLong value) { long plain = value.Value; plain++; return plain; }
        public static RLong operator --(RLong value) { long plain = value.Value; plain--; return plain; }

        public bool Equals(RLong other) { return Value == other.Value; }
        public override bool Equals(object obj)
        {
            if (obj is RLong) return Value == ((RLong)obj).Value;
            return obj is long && Value == (long)obj;
        }
        public override int GetHashCode() { return Value.GetHashCode(); }
        public int CompareTo(RLong other) { return Value.CompareTo(other.Value); }
        public int CompareTo(object obj) { return Value.CompareTo(obj is RLong ? ((RLong)obj).Value : obj); }
        public override string ToString() { return Value.ToString(); }
        public string ToString(string format, IFormatProvider provider) { return Value.ToString(format, provider); }
    }
}
