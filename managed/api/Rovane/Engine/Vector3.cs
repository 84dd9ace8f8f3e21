// A 3-component float vector, as the engine's transforms use it. Its
// arithmetic is the engine's, written out in C# with the same single-precision
// steps, so that a script gets the same values whether or not the host's
// value-type binder serves an operation. The internal calls below are the
// binder's: each takes its operands as slots (the value by reference, and an
// object that is null unless the operand is boxed) and writes its result to
// the out slot; floats travel by reference too, which keeps the interpreter's
// call to native code short. Only the members that measured faster natively
// under the interpreter take these calls, while _bound is true: normalized
// and Distance. The rest cost less in C# than the call itself.
using System;
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    [BoundByBinder]
    public struct Vector3 : IEquatable<Vector3>
    {
        public float x;
        public float y;
        public float z;

        // Set by the host in domains where the binder is in force.
        internal static bool _bound;

        public Vector3(float x, float y, float z) { this.x = x; this.y = y; this.z = z; }
        public Vector3(float x, float y) { this.x = x; this.y = y; this.z = 0f; }

        public static Vector3 zero { get { return new Vector3(0f, 0f, 0f); } }
        public static Vector3 one { get { return new Vector3(1f, 1f, 1f); } }
        public static Vector3 up { get { return new Vector3(0f, 1f, 0f); } }
        public static Vector3 down { get { return new Vector3(0f, -1f, 0f); } }
        public static Vector3 left { get { return new Vector3(-1f, 0f, 0f); } }
        public static Vector3 right { get { return new Vector3(1f, 0f, 0f); } }
        public static Vector3 forward { get { return new Vector3(0f, 0f, 1f); } }
        public static Vector3 back { get { return new Vector3(0f, 0f, -1f); } }

        public float sqrMagnitude { get { return x * x + y * y + z * z; } }
        public float magnitude { get { return MathF.Sqrt(x * x + y * y + z * z); } }

        // The vector scaled to length 1; zero when it is shorter than 1e-5.
        public Vector3 normalized
        {
            get
            {
                if (_bound) { Vector3 result; Get_Normalized(ref this, null, out result); return result; }
                float length = MathF.Sqrt(x * x + y * y + z * z);
                return length > 1e-5f ? new Vector3(x / length, y / length, z / length) : new Vector3(0f, 0f, 0f);
            }
        }

        public static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

        public static Vector3 Cross(Vector3 a, Vector3 b)
        {
            return new Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        }

        public static float Distance(Vector3 a, Vector3 b)
        {
            if (_bound) { float result; Vector3_Distance(ref a, null, ref b, null, out result); return result; }
            float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
            return MathF.Sqrt(dx * dx + dy * dy + dz * dz);
        }

        // The point at `t` (clamped to 0..1) of the way from a to b.
        public static Vector3 Lerp(Vector3 a, Vector3 b, float t)
        {
            t = t < 0f ? 0f : (t > 1f ? 1f : t);
            return new Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
        }

        // `current` moved towards `target` by at most `maxDistanceDelta`; the
        // target itself once it is that close.
        public static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta)
        {
            float dx = target.x - current.x, dy = target.y - current.y, dz = target.z - current.z;
            float distance = MathF.Sqrt(dx * dx + dy * dy + dz * dz);
            if (distance <= maxDistanceDelta || distance == 0f) return target;
            float step = maxDistanceDelta / distance;
            return new Vector3(current.x + dx * step, current.y + dy * step, current.z + dz * step);
        }

        public static Vector3 operator +(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
        public static Vector3 operator -(Vector3 a, Vector3 b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
        public static Vector3 operator -(Vector3 a) { return new Vector3(-a.x, -a.y, -a.z); }
        public static Vector3 operator *(Vector3 a, float d) { return new Vector3(a.x * d, a.y * d, a.z * d); }
        public static Vector3 operator *(float d, Vector3 a) { return new Vector3(a.x * d, a.y * d, a.z * d); }
        public static Vector3 operator /(Vector3 a, float d) { return new Vector3(a.x / d, a.y / d, a.z / d); }

        // Equal when the difference is below the engine's tolerance (1e-5 in length).
        public static bool operator ==(Vector3 a, Vector3 b)
        {
            float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
            return dx * dx + dy * dy + dz * dz < 1e-10f;
        }

        public static bool operator !=(Vector3 a, Vector3 b) { return !(a == b); }

        public bool Equals(Vector3 other) { return x == other.x && y == other.y && z == other.z; }
        public override bool Equals(object other) { return other is Vector3 && Equals((Vector3)other); }
        public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2); }
        public override string ToString()
        {
            return string.Format(System.Globalization.CultureInfo.InvariantCulture, "({0:F1}, {1:F1}, {2:F1})",
                                 x, y, z);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void NewVector3(ref float x, ref float y, ref float z, out Vector3 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void NewVector3_2(ref float x, ref float y, out Vector3 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector3_Add(ref Vector3 a, object boxedA, ref Vector3 b, object boxedB, out Vector3 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector3_Subtraction(ref Vector3 a, object boxedA, ref Vector3 b, object boxedB, out Vector3 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector3_Multiply(ref Vector3 a, object boxedA, ref float d, out Vector3 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector3_Multiply2(ref float d, ref Vector3 a, object boxedA, out Vector3 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector3_Division(ref Vector3 a, object boxedA, ref float d, out Vector3 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector3_Negate(ref Vector3 a, object boxedA, out Vector3 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Vector3_Equality(ref Vector3 a, object boxedA, ref Vector3 b, object boxedB);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Vector3_Inequality(ref Vector3 a, object boxedA, ref Vector3 b, object boxedB);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector3_Dot(ref Vector3 a, object boxedA, ref Vector3 b, object boxedB, out float result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector3_Cross(ref Vector3 a, object boxedA, ref Vector3 b, object boxedB, out Vector3 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector3_Distance(ref Vector3 a, object boxedA, ref Vector3 b, object boxedB, out float result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Get_Magnitude(ref Vector3 a, object boxedA, out float result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Get_SqrMagnitude(ref Vector3 a, object boxedA, out float result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Get_Normalized(ref Vector3 a, object boxedA, out Vector3 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Get_One(out Vector3 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Get_Zero(out Vector3 result);
    }
}
