// A float kept masked in memory (its bits combined with a key): it converts
// to and from float implicitly, so every operator of float applies to it, and
// it formats, compares and hashes as its float. default(RFloat) is 0.
// Immutable value.
using System;
using System.Runtime.InteropServices;

namespace Rovane.Core
{
    public struct RFloat : IEquatable<RFloat>, IComparable<RFloat>, IComparable, IFormattable
    {
        [StructLayout(LayoutKind.Explicit)]
        struct Bits
        {
            [FieldOffset(0)] public float value;
            [FieldOffset(0)] public uint bits;
        }

        readonly uint _key;
        readonly uint _masked;

        public RFloat(float value)
        {
            var bits = new Bits();
            bits.value = value;
            _key = ProtectedValue.NextKey();
            _masked = bits.bits ^ _key;
        }

        float Value
        {
            get
            {
                var bits = new Bits();
                bits.bits = _masked ^ _key;
                return bits.value;
            }
        }

        public static implicit operator float(RFloat value) { return value.Value; }
        public static implicit operator RFloat(float value) { return new RFloat(value); }
        // The value one up or down, as float's own ++ and -- make it.
        public static RFloat operator ++(RFloat value) { float plain = value.Value; plain++; return plain; }
        public static RFloat operator --(RFloat value) { float plain = value.Value; plain--; return plain; }

        public bool Equals(RFloat other) { return Value.Equals(other.Value); }
        public override bool Equals(object obj)
        {
            if (obj is RFloat) return Value.Equals(((RFloat)obj).Value);
            return obj is float && Value.Equals((float)obj);
        }
        public override int GetHashCode() { return Value.GetHashCode(); }
        public int CompareTo(RFloat other) { return Value.CompareTo(other.Value); }
        public int CompareTo(object obj) { return Value.CompareTo(obj is RFloat ? ((RFloat)obj).Value : obj); }
        public override string ToString() { return Value.ToString(); }
        public string ToString(string format, IFormatProvider provider) { return Value.ToString(format, provider); }
    }
}
