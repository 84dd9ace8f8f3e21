// A ulong kept masked in memory: it converts to and from ulong implicitly,
// so every operator of ulong applies to it, and it formats, compares and
// hashes as its ulong. default(RULong) is 0. Immutable value.
using System;

namespace Rovane.Core
{
    public struct RULong : IEquatable<RULong>, IComparable<RULong>, IComparable, IFormattable
    {
        readonly ulong _key;
        readonly ulong _masked;

        public RULong(ulong value)
        {
            _key = ProtectedValue.NextLongKey();
            _masked = (ulong)((ulong)value ^ _key);
        }

        ulong Value { get { return (ulong)(_masked ^ _key); } }

        public static implicit operator ulong(RULong value) { return value.Value; }
        public static implicit operator RULong(ulong value) { return new RULong(value); }
        // The value one up or down, as ulong's own ++ and -- make it.
        public static RULong operator ++(RULong value) { ulong plain = value.Value; plain++; return plain; }
        public static RULong operator --(RULong value) { ulong plain = value.Value; plain--; return plain; }

        public bool Equals(RULong other) { return Value == other.Value; }
        public override bool Equals(object obj)
        {
            if (obj is RULong) return Value == ((RULong)obj).Value;
            return obj is ulong && Value == (ulong)obj;
        }
        public override int GetHashCode() { return Value.GetHashCode(); }
        public int CompareTo(RULong other) { return Value.CompareTo(other.Value); }
        public int CompareTo(object obj) { return Value.CompareTo(obj is RULong ? ((RULong)obj).Value : obj); }
        public override string ToString() { return Value.ToString(); }
        public string ToString(string format, IFormatProvider provider) { return Value.ToString(format, provider); }
    }
}
