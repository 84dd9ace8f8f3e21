// A 2-component float vector (UI positions and sizes). Its arithmetic is the
// engine's, in the same single-precision steps (Dot and Distance on the
// vectors widened to three components with z = 0), so that a script gets the
// same values whether or not the host's value-type binder serves an operation.
// The internal calls below are the binder's, with operands as slots (see
// Vector3); a call whose result is a Vector3 returns that result boxed when
// the domain has no Vector3 binder, and null when it wrote the out slot. Only
// magnitude, normalized and Distance take these calls (while _bound is true):
// they measured faster natively under the interpreter, the rest did not.
using System;
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    [BoundByBinder]
    public struct Vector2 : IEquatable<Vector2>
    {
        public float x;
        public float y;

        // Set by the host in domains where the binder is in force.
        internal static bool _bound;

        public Vector2(float x, float y) { this.x = x; this.y = y; }

        public static Vector2 zero { get { return new Vector2(0f, 0f); } }
        public static Vector2 one { get { return new Vector2(1f, 1f); } }

        public float sqrMagnitude { get { return x * x + y * y; } }
        public float magnitude
        {
            get
            {
                if (_bound) { float result; Get_Magnitude(ref this, null, out result); return result; }
                return MathF.Sqrt(x * x + y * y);
            }
        }

        // The vector scaled to length 1; zero when it is shorter than 1e-5.
        public Vector2 normalized
        {
            get
            {
                if (_bound) { Vector2 result; Get_Normalized(ref this, null, out result); return result; }
                float length = MathF.Sqrt(x * x + y * y);
                return length > 1e-5f ? new Vector2(x / length, y / length) : new Vector2(0f, 0f);
            }
        }

        public static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y + 0f * 0f; }

        public static float Distance(Vector2 a, Vector2 b)
        {
            if (_bound) { float result; Vector2_Distance(ref a, null, ref b, null, out result); return result; }
            float dx = a.x - b.x, dy = a.y - b.y, dz = 0f - 0f;
            return MathF.Sqrt(dx * dx + dy * dy + dz * dz);
        }

        // The point at `t` (clamped to 0..1) of the way from a to b.
        public static Vector2 Lerp(Vector2 a, Vector2 b, float t)
        {
            t = t < 0f ? 0f : (t > 1f ? 1f : t);
            return new Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        }

        public static Vector2 operator +(Vector2 a, Vector2 b) { return new Vector2(a.x + b.x, a.y + b.y); }
        public static Vector2 operator -(Vector2 a, Vector2 b) { return new Vector2(a.x - b.x, a.y - b.y); }
        public static Vector2 operator -(Vector2 a) { return new Vector2(-a.x, -a.y); }
        public static Vector2 operator *(Vector2 a, float d) { return new Vector2(a.x * d, a.y * d); }
        public static Vector2 operator *(float d, Vector2 a) { return new Vector2(a.x * d, a.y * d); }
        public static Vector2 operator /(Vector2 a, float d) { return new Vector2(a.x / d, a.y / d); }

        // Equal when the difference is below the engine's tolerance (1e-5 in length).
        public static bool operator ==(Vector2 a, Vector2 b)
        {
            float dx = a.x - b.x, dy = a.y - b.y;
            return dx * dx + dy * dy < 1e-10f;
        }

        public static bool operator !=(Vector2 a, Vector2 b) { return !(a == b); }

        public static implicit operator Vector3(Vector2 v) { return new Vector3(v.x, v.y, 0f); }
        public static implicit operator Vector2(Vector3 v) { return new Vector2(v.x, v.y); }

        public bool Equals(Vector2 other) { return x == other.x && y == other.y; }
        public override bool Equals(object other) { return other is Vector2 && Equals((Vector2)other); }
        public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2); }
        public override string ToString()
        {
            return string.Format(System.Globalization.CultureInfo.InvariantCulture, "({0:F1}, {1:F1})",
                                 x, y);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void NewVector2(ref float x, ref float y, out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector2_Add(ref Vector2 a, object boxedA, ref Vector2 b, object boxedB, out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector2_Subtraction(ref Vector2 a, object boxedA, ref Vector2 b, object boxedB, out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector2_Multiply(ref Vector2 a, object boxedA, ref float d, out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector2_Multiply2(ref float d, ref Vector2 a, object boxedA, out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector2_Division(ref Vector2 a, object boxedA, ref float d, out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector2_Negate(ref Vector2 a, object boxedA, out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Vector2_Equality(ref Vector2 a, object boxedA, ref Vector2 b, object boxedB);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Vector2_Inequality(ref Vector2 a, object boxedA, ref Vector2 b, object boxedB);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern object Vector2_Implicit(ref Vector2 a, object boxedA, out Vector3 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector2_Implicit2(ref Vector3 a, object boxedA, out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector2_Dot(ref Vector2 a, object boxedA, ref Vector2 b, object boxedB, out float result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Vector2_Distance(ref Vector2 a, object boxedA, ref Vector2 b, object boxedB, out float result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Get_Magnitude(ref Vector2 a, object boxedA, out float result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Get_SqrMagnitude(ref Vector2 a, object boxedA, out float result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Get_Normalized(ref Vector2 a, object boxedA, out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Get_One(out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Get_Zero(out Vector2 result);
    }
}
