// A decimal kept masked in memory (each of its four words combined with the
// key): it converts to and from decimal implicitly, so every operator of
// decimal applies to it, and it formats, compares and hashes as its decimal.
// default(RDecimal) is 0. Immutable value.
using System;

namespace Rovane.Core
{
    public struct RDecimal : IEquatable<RDecimal>, IComparable<RDecimal>, IComparable, IFormattable
    {
        readonly int _key;
        readonly int _lo;
        readonly int _mid;
        readonly int _hi;
        readonly int _flags;

        public RDecimal(decimal value)
        {
            int[] bits = decimal.GetBits(value);
            _key = (int)ProtectedValue.NextKey();
            _lo = bits[0] ^ _key;
            _mid = bits[1] ^ _key;
            _hi = bits[2] ^ _key;
            _flags = bits[3] ^ _key;
        }

        decimal Value
        {
            get
            {
                if (_key == 0) return 0m;
                return new decimal(new[] { _lo ^ _key, _mid ^ _key, _hi ^ _key, _flags ^ _key });
            }
        }

        public static implicit operator decimal(RDecimal value) { return value.Value; }
        public static implicit operator RDecimal(decimal value) { return new RDecimal(value); }
        // The value one up or down, as decimal's own ++ and -- make it.
        public static RDecimal operator ++(RDecimal value) { decimal plain = value.Value; plain++; return plain; }
        public static RDecimal operator --(RDecimal value) { decimal plain = value.Value; plain--; return plain; }

        public bool Equals(RDecimal other) { return Value == other.Value; }
        public override bool Equals(object obj)
        {
            if (obj is RDecimal) return Value == ((RDecimal)obj).Value;
            return obj is decimal && Value == (decimal)obj;
        }
        public override int GetHashCode() { return Value.GetHashCode(); }
        public int CompareTo(RDecimal other) { return Value.CompareTo(other.Value); }
        public int CompareTo(object obj) { return Value.CompareTo(obj is RDecimal ? ((RDecimal)obj).Value : obj); }
        public override string ToString() { return Value.ToString(); }
        public string ToString(string format, IFormatProvider provider) { return Value.ToString(format, provider); }
    }
}
