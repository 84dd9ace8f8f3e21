// A short kept masked in memory: it converts to and from short implicitly,
// so every operator of short applies to it, and it formats, compares and
// hashes as its short. default(RShort) is 0. Immutable value.
using System;

namespace Rovane.Core
{
    public struct RShort : IEquatable<RShort>, IComparable<RShort>, IComparable, IFormattable
    {
        readonly ushort _key;
        readonly ushort _masked;

        public RShort(short value)
        {
            _key = ProtectedValue.NextShortKey();
            _masked = (ushort)((ushort)value ^ _key);
        }

        short Value { get { return (short)(_masked ^ _key); } }

        public static implicit operator short(RShort value) { return value.Value; }
        public static implicit operator RShort(short value) { return new RShort(value); }
        // The value one up or down, as short's own ++ and -- make it.
        public static RShort operator ++(RShort value) { short plain = value.Value; plain++; return plain; }
        public static RShort operator --(RShort value) { short plain = value.Value; plain--; return plain; }

        public bool Equals(RShort other) { return Value == other.Value; }
        public override bool Equals(object obj)
        {
            if (obj is RShort) return Value == ((RShort)obj).Value;
            return obj is short && Value == (short)obj;
        }
        public override int GetHashCode() { return Value.GetHashCode(); }
        public int CompareTo(RShort other) { return Value.CompareTo(other.Value); }
        public int CompareTo(object obj) { return Value.CompareTo(obj is RShort ? ((RShort)obj).Value : obj); }
        public override string ToString() { return Value.ToString(); }
        public string ToString(string format, IFormatProvider provider) { return Value.ToString(format, provider); }
    }
}
