// A ushort kept masked in memory: it converts to and from ushort implicitly,
// so every operator of ushort applies to it, and it formats, compares and
// hashes as its ushort. default(RUShort) is 0. Immutable value.
using System;

namespace Rovane.Core
{
    public struct RUShort : IEquatable<RUShort>, IComparable<RUShort>, IComparable, IFormattable
    {
        readonly ushort _key;
        readonly ushort _masked;

        public RUShort(ushort value)
        {
            _key = ProtectedValue.NextShortKey();
            _masked = (ushort)((ushort)value ^ _key);
        }

        ushort Value { get { return (ushort)(_masked ^ _key); } }

        public static implicit operator ushort(RUShort value) { return value.Value; }
        public static implicit operator RUShort(ushort value) { return new RUShort(value); }
        // The value one up or down, as ushort's own ++ and -- make it.
        public static RUShort operator ++(RUShort value) { ushort plain = value.Value; plain++; return plain; }
        public static RUShort operator --(RUShort value) { ushort plain = value.Value; plain--; return plain; }

        public bool Equals(RUShort other) { return Value == other.Value; }
        public override bool Equals(object obj)
        {
            if (obj is RUShort) return Value == ((RUShort)obj).Value;
            return obj is ushort && Value == (ushort)obj;
        }
        public override int GetHashCode() { return Value.GetHashCode(); }
        public int CompareTo(RUShort other) { return Value.CompareTo(other.Value); }
        public int CompareTo(object obj) { return Value.CompareTo(obj is RUShort ? ((RUShort)obj).Value : obj); }
        public override string ToString() { return Value.ToString(); }
        public string ToString(string format, IFormatProvider provider) { return Value.ToString(format, provider); }
    }
}
