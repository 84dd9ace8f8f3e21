// A uint kept masked in memory: it converts to and from uint implicitly,
// so every operator of uint applies to it, and it formats, compares and
// hashes as its uint. default(RUInt) is 0. Immutable value.
using System;

namespace Rovane.Core
{
    public struct RUInt : IEquatable<RUInt>, IComparable<RUInt>, IComparable, IFormattable
    {
        readonly uint _key;
        readonly uint _masked;

        public RUInt(uint value)
        {
            _key = ProtectedValue.NextKey();
            _masked = (uint)((uint)value ^ _key);
        }

        uint Value { get { return (uint)(_masked ^ _key); } }

        public static implicit operator uint(RUInt value) { return value.Value; }
        public static implicit operator RUInt(uint value) { return new RUInt(value); }
        // The value one up or down, as uint's own ++ and -- make it.
        public static RUInt operator ++(RUInt value) { uint plain = value.Value; plain++; return plain; }
        public static RUInt operator --(RUInt value) { uint plain = value.Value; plain--; return plain; }

        public bool Equals(RUInt other) { return Value == other.Value; }
        public override bool Equals(object obj)
        {
            if (obj is RUInt) return Value == ((RUInt)obj).Value;
            return obj is uint && Value == (uint)obj;
        }
        public override int GetHashCode() { return Value.GetHashCode(); }
        public int CompareTo(RUInt other) { return Value.CompareTo(other.Value); }
        public int CompareTo(object obj) { return Value.CompareTo(obj is RUInt ? ((RUInt)obj).Value : obj); }
        public override string ToString() { return Value.ToString(); }
        public string ToString(string format, IFormatProvider provider) { return Value.ToString(format, provider); }
    }
}
