// A sbyte kept masked in memory: it converts to and from sbyte implicitly,
// so every operator of sbyte applies to it, and it formats, compares and
// hashes as its sbyte. default(RSByte) is 0. Immutable value.
using System;

namespace Rovane.Core
{
    public struct RSByte : IEquatable<RSByte>, IComparable<RSByte>, IComparable, IFormattable
    {
        readonly byte _key;
        readonly byte _masked;

        public RSByte(sbyte value)
        {
            _key = ProtectedValue.NextByteKey();
            _masked = (byte)((byte)value ^ _key);
        }

        sbyte Value { get { return (sbyte)(_masked ^ _key); } }

        public static implicit operator sbyte(RSByte value) { return value.Value; }
        public static implicit operator RSByte(sbyte value) { return new RSByte(value); }
        // The value one up or down, as sbyte's own ++ and -- make it.
        public static RSByte operator ++(RSByte value) { sbyte plain = value.Value; plain++; return plain; }
        public static RSByte operator --(RSByte value) { sbyte plain = value.Value; plain--; return plain; }

        public bool Equals(RSByte other) { return Value == other.Value; }
        public override bool Equals(object obj)
        {
            if (obj is RSByte) return Value == ((RSByte)obj).Value;
            return obj is sbyte && Value == (sbyte)obj;
        }
        public override int GetHashCode() { return Value.GetHashCode(); }
        public int CompareTo(RSByte other) { return Value.CompareTo(other.Value); }
        public int CompareTo(object obj) { return Value.CompareTo(obj is RSByte ? ((RSByte)obj).Value : obj); }
        public override string ToString() { return Value.ToString(); }
        public string ToString(string format, IFormatProvider provider) { return Value.ToString(format, provider); }
    }
}
