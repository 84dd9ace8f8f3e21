// A char kept masked in memory: it converts to and from char implicitly, so
// every operator of char applies to it, and it formats, compares and hashes
// as its char. default(RChar) is the zero character. Immutable value.
using System;

namespace Rovane.Core
{
    public struct RChar : IEquatable<RChar>, IComparable<RChar>, IComparable
    {
        readonly ushort _key;
        readonly ushort _masked;

        public RChar(char value)
        {
            _key = ProtectedValue.NextShortKey();
            _masked = (ushort)(value ^ _key);
        }

        char Value { get { return (char)(_masked ^ _key); } }

        public static implicit operator char(RChar value) { return value.Value; }
        public static implicit operator RChar(char value) { return new RChar(value); }
        // The value one up or down, as char's own ++ and -- make it.
        public static RChar operator ++(RChar value) { char plain = value.Value; plain++; return plain; }
        public static RChar operator --(RChar value) { char plain = value.Value; plain--; return plain; }

        public bool Equals(RChar other) { return Value == other.Value; }
        public override bool Equals(object obj)
        {
            if (obj is RChar) return Value == ((RChar)obj).Value;
            return obj is char && Value == (char)obj;
        }
        public override int GetHashCode() { return Value.GetHashCode(); }
        public int CompareTo(RChar other) { return Value.CompareTo(other.Value); }
        public int CompareTo(object obj) { return Value.CompareTo(obj is RChar ? ((RChar)obj).Value : obj); }
        public override string ToString() { return Value.ToString(); }
    }
}
