// A int kept masked in memory: it converts to and from int implicitly,
// so every operator of int applies to it, and it formats, compares and
// hashes as its int. default(RInt) is 0. Immutable value.
using System;

namespace Rovane.Core
{
    public struct RInt : IEquatable<RInt>, IComparable<RInt>, IComparable, IFormattable
    {
        readonly uint _key;
        readonly uint _masked;

        public RInt(int value)
        {
            _key = ProtectedValue.NextKey();
            _masked = (uint)((uint)value ^ _key);
        }

        int Value { get { return (int)(_masked ^ _key); } }

        public static implicit operator int(RInt value) { return value.Value; }
        public static implicit operator RInt(int value) { return new RInt(value); }
        // The value one up or down, as int's own ++ and -- make it.
        public static RInt operator ++(RInt value) { int plain = value.Value; plain++; return plain; }
        public static RInt operator --(RInt value) { int plain = value.Value; plain--; return plain; }

        public bool Equals(RInt other) { return Value == other.Value; }
        public override bool Equals(object obj)
        {
            if (obj is RInt) return Value == ((RInt)obj).Value;
            return obj is int && Value == (int)obj;
        }
        public override int GetHashCode() { return Value.GetHashCode(); }
        public int CompareTo(RInt other) { return Value.CompareTo(other.Value); }
        public int CompareTo(object obj) { return Value.CompareTo(obj is RInt ? ((RInt)obj).Value : obj); }
        public override string ToString() { return Value.ToString(); }
        public string ToString(string format, IFormatProvider provider) { return Value.ToString(format, provider); }
    }
}
