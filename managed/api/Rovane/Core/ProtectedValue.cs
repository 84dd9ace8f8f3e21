// The keys of the protected value types (RInt, RString, ...): each value is
// stored combined with a key of its own, drawn when the value is made, so
// that its plain bytes never sit in memory and a memory scanner or editor that
// looks for (or writes) the plain value finds nothing. Keys are never zero.
// Any thread: each thread draws from its own generator.
using System;

namespace Rovane.Core
{
    static class ProtectedValue
    {
        [ThreadStatic] static uint _state;

        internal static uint NextKey()
        {
            uint x = _state;
            if (x == 0) x = (uint)Guid.NewGuid().GetHashCode() | 1u;
            // xorshift32: never zero from a state that is not zero.
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            _state = x;
            return x;
        }

        internal static ulong NextLongKey() { return ((ulong)NextKey() << 32) | NextKey(); }
        internal static ushort NextShortKey() { return (ushort)(NextKey() | 0x8001u); }
        internal static byte NextByteKey() { return (byte)(NextKey() | 0x81u); }
    }
}
