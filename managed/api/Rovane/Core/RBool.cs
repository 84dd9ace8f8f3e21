// A bool kept masked in memory: it converts to and from bool implicitly, so
// conditions and the bool operators apply to it, and it formats ("True",
// "False"), compares and hashes as its bool. default(RBool) is false.
// Immutable value.
using System;

namespace Rovane.Core
{
    public struct RBool : IEquatable<RBool>, IComparable<RBool>, IComparable
    {
        readonly uint _key;
        readonly uint _masked;

        public RBool(bool value)
        {
            _key = ProtectedValue.NextKey();
            _masked = (value ? 1u : 0u) ^ _key;
        }

        bool Value { get { return ((_masked ^ _key) & 1u) != 0; } }

        public static implicit operator bool(RBool value) { return value.Value; }
        public static implicit operator RBool(bool value) { return new RBool(value); }

        public bool Equals(RBool other) { return Value == other.Value; }
        public override bool Equals(object obj)
        {
            if (obj is RBool) return Value == ((RBool)obj).Value;
            return obj is bool && Value == (bool)obj;
        }
        public override int GetHashCode() { return Value.GetHashCode(); }
        public int CompareTo(RBool other) { return Value.CompareTo(other.Value); }
        public int CompareTo(object obj) { return Value.CompareTo(obj is RBool ? ((RBool)obj).Value : obj); }
        public override string ToString() { return Value.ToString(); }
    }
}
