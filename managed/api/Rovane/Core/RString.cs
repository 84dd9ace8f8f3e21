// A string kept masked in memory (its characters combined with a key, in an
// array of its own): it converts to and from string implicitly, so string
// concatenation, comparison and every string operation apply to it (after
// the conversion), and it compares and hashes as its string. A null string
// stays null; default(RString) is null. Each read makes a new string.
// Immutable value.
using System;

namespace Rovane.Core
{
    public struct RString : IEquatable<RString>, IComparable<RString>, IComparable
    {
        readonly ushort _key;
        readonly char[] _masked;  // null for a null string

        public RString(string value)
        {
            _key = ProtectedValue.NextShortKey();
            if (value == null)
            {
                _masked = null;
                return;
            }
            _masked = new char[value.Length];
            for (int i = 0; i < value.Length; i++) _masked[i] = (char)(value[i] ^ _key);
        }

        string Value
        {
            get
            {
                if (_masked == null) return null;
                var plain = new char[_masked.Length];
                for (int i = 0; i < plain.Length; i++) plain[i] = (char)(_masked[i] ^ _key);
                return new string(plain);
            }
        }

        public int Length { get { return _masked == null ? 0 : _masked.Length; } }

        public static implicit operator string(RString value) { return value.Value; }
        public static implicit operator RString(string value) { return new RString(value); }

        public bool Equals(RString other) { return Value == other.Value; }
        public override bool Equals(object obj)
        {
            if (obj is RString) return Value == ((RString)obj).Value;
            return obj is string && Value == (string)obj;
        }
        public override int GetHashCode() { string value = Value; return value == null ? 0 : value.GetHashCode(); }
        public int CompareTo(RString other) { return string.Compare(Value, other.Value, StringComparison.CurrentCulture); }
        public int CompareTo(object obj) { return CompareTo(obj is RString ? (RString)obj : new RString(obj as string)); }
        public override string ToString() { return Value; }
    }
}
