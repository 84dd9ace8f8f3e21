// A byte kept masked in memory: it converts to and from byte implicitly,
// so every operator of byte applies to it, and it formats, compares and
// hashes as its byte. default(RByte) is 0. Immutable value.
using System;

namespace Rovane.Core
{
    public struct RByte : IEquatable<RByte>, IComparable<RByte>, IComparable, IFormattable
    {
        readonly byte _key;
        readonly byte _masked;

        public RByte(byte value)
        {
            _key = ProtectedValue.NextByteKey();
            _masked = (byte)((byte)value ^ _key);
        }

        byte Value { get { return (byte)(_masked ^ _key); } }

        public static implicit operator byte(RByte value) { return value.Value; }
        public static implicit operator RByte(byte value) { return new RByte(value); }
        // The value one up or down, as byte's own ++ and -- make it.
        public static RByte operator ++(RByte value) { byte plain = value.Value; plain++; return plain; }
        public static RByte operator --(RByte value) { byte plain = value.Value; plain--; return plain; }

        public bool Equals(RByte other) { return Value == other.Value; }
        public override bool Equals(object obj)
        {
            if (obj is RByte) return Value == ((RByte)obj).Value;
            return obj is byte && Value == (byte)obj;
        }
        public override int GetHashCode() { return Value.GetHashCode(); }
        public int CompareTo(RByte other) { return Value.CompareTo(other.Value); }
        public int CompareTo(object obj) { return Value.CompareTo(obj is RByte ? ((RByte)obj).Value : obj); }
        public override string ToString() { return Value.ToString(); }
        public string ToString(string format, IFormatProvider provider) { return Value.ToString(format, provider); }
    }
}
