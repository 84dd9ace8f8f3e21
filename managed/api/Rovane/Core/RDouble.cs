// A double kept masked in memory (its bits combined with a key): it converts
// to and from double implicitly, so every operator of double applies to it, and
// it formats, compares and hashes as its double. default(RDouble) is 0.
// Immutable value.
using System;
using System.Runtime.InteropServices;

namespace Rovane.Core
{
    public struct RDouble : IEquatable<RDouble>, IComparable<RDouble>, IComparable, IFormattable
    {
        [StructLayout(LayoutKind.Explicit)]
        struct Bits
        {
            [FieldOffset(0)] public double value;
            [FieldOffset(0)] public ulong bits;
        }

        readonly ulong _key;
        readonly ulong _masked;

        public RDouble(double value)
        {
            var bits = new Bits();
            bits.value = value;
            _key = ProtectedValue.NextLongKey();
            _masked = bits.bits ^ _key;
        }

        double Value
        {
            get
            {
                var bits = new Bits();
                bits.bits = _masked ^ _key;
                return bits.value;
            }
        }

        public static implicit operator double(RDouble value) { return value.Value; }
        public static implicit operator RDouble(double value) { return new RDouble(value); }
        // The value one up or down, as double's own ++ and -- make it.
        public static RDouble operator ++(RDouble value) { double plain = value.Value; plain++; return plain; }
        public static RDouble operator --(RDouble value) { double plain = value.Value; plain--; return plain; }

        public bool Equals(RDouble other) { return Value.Equals(other.Value); }
        public override bool Equals(object obj)
        {
            if (obj is RDouble) return Value.Equals(((RDouble)obj).Value);
            return obj is double && Value.Equals((double)obj);
        }
        public override int GetHashCode() { return Value.GetHashCode(); }
        public int CompareTo(RDouble other) { return Value.CompareTo(other.Value); }
        public int CompareTo(object obj) { return Value.CompareTo(obj is RDouble ? ((RDouble)obj).Value : obj); }
        public override string ToString() { return Value.ToString(); }
        public string ToString(string format, IFormatProvider provider) { return Value.ToString(format, provider); }
    }
}
