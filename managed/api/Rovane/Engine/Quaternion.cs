// A rotation as a unit quaternion (x, y, z, w); Euler angles in degrees,
// applied z, then x, then y, as the engine's transforms do. The operations are
// the engine's, in the same single-precision steps, so that a script gets the
// same values whether or not the host's value-type binder serves them. The
// internal calls below are the binder's, with operands as slots (see Vector3);
// a call whose result is a Vector3 returns that result boxed when the domain
// has no Vector3 binder, and null when it wrote the out slot. Only Angle,
// Euler and eulerAngles take these calls (while _bound is true): they
// measured faster natively under the interpreter, the rest did not.
using System;
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    [BoundByBinder]
    public struct Quaternion : IEquatable<Quaternion>
    {
        public float x;
        public float y;
        public float z;
        public float w;

        const float PI = 3.14159265358979323846f;
        const float DEG_2_RAD = PI / 180f;
        const float RAD_2_DEG = 180f / PI;
        const float HALF_PI = PI / 2f;

        // Set by the host in domains where the binder is in force.
        internal static bool _bound;

        public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }

        public static Quaternion identity { get { return new Quaternion(0f, 0f, 0f, 1f); } }

        public static Quaternion operator *(Quaternion a, Quaternion b) { return Multiply(a, b); }

        public static Vector3 operator *(Quaternion q, Vector3 v)
        {
            float x2 = q.x * 2f, y2 = q.y * 2f, z2 = q.z * 2f;
            float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
            float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
            float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
            return new Vector3(
                (1f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                (xy + wz) * v.x + (1f - (xx + zz)) * v.y + (yz - wx) * v.z,
                (xz - wy) * v.x + (yz + wx) * v.y + (1f - (xx + yy)) * v.z);
        }

        public static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

        // The angle in degrees between two rotations.
        public static float Angle(Quaternion a, Quaternion b)
        {
            if (_bound) { float result; Quaternion_Angle(ref a, null, ref b, null, out result); return result; }
            float dot = MathF.Min(MathF.Abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1f);
            return dot > 1f - 1e-6f ? 0f : MathF.Acos(dot) * 2f * RAD_2_DEG;
        }

        public static Quaternion Euler(float x, float y, float z)
        {
            if (_bound) { Quaternion result; Quaternion_Euler2(ref x, ref y, ref z, out result); return result; }
            float hx = x * DEG_2_RAD * 0.5f, hy = y * DEG_2_RAD * 0.5f, hz = z * DEG_2_RAD * 0.5f;
            Quaternion qx = new Quaternion(MathF.Sin(hx), 0f, 0f, MathF.Cos(hx));
            Quaternion qy = new Quaternion(0f, MathF.Sin(hy), 0f, MathF.Cos(hy));
            Quaternion qz = new Quaternion(0f, 0f, MathF.Sin(hz), MathF.Cos(hz));
            return Multiply(Multiply(qy, qx), qz);
        }

        public static Quaternion Euler(Vector3 euler)
        {
            if (_bound) { Quaternion result; Quaternion_Euler(ref euler, null, out result); return result; }
            return Euler(euler.x, euler.y, euler.z);
        }

        // A rotation of `angle` degrees about `axis` (any length but zero; a
        // zero axis gives the identity).
        public static Quaternion AngleAxis(float angle, Vector3 axis)
        {
            float length = MathF.Sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
            if (length <= 1e-5f) return identity;
            float half = angle * DEG_2_RAD * 0.5f;
            float s = MathF.Sin(half) / length;
            return new Quaternion(axis.x * s, axis.y * s, axis.z * s, MathF.Cos(half));
        }

        // The inverse of a unit quaternion.
        public static Quaternion Inverse(Quaternion q) { return new Quaternion(-q.x, -q.y, -q.z, q.w); }

        // Degrees, each in [0, 360).
        public Vector3 eulerAngles
        {
            get
            {
                if (_bound)
                {
                    Vector3 result;
                    object boxed = Get_EulerAngle(ref this, null, out result);
                    return boxed == null ? result : (Vector3)boxed;
                }
                float sinX = 2f * (w * x - y * z);
                float ex = MathF.Abs(sinX) >= 1f ? (sinX < 0f ? -HALF_PI : HALF_PI) : MathF.Asin(sinX);
                float ey = MathF.Atan2(2f * (w * y + x * z), 1f - 2f * (x * x + y * y));
                float ez = MathF.Atan2(2f * (w * z + x * y), 1f - 2f * (x * x + z * z));
                return new Vector3(Wrap(ex * RAD_2_DEG), Wrap(ey * RAD_2_DEG), Wrap(ez * RAD_2_DEG));
            }
        }

        static float Wrap(float degrees) { return degrees < 0f ? degrees + 360f : degrees; }

        static Quaternion Multiply(Quaternion a, Quaternion b)
        {
            return new Quaternion(
                a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
        }

        public static bool operator ==(Quaternion a, Quaternion b)
        {
            return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w > 1f - 1e-6f;
        }

        public static bool operator !=(Quaternion a, Quaternion b) { return !(a == b); }

        public bool Equals(Quaternion other) { return x == other.x && y == other.y && z == other.z && w == other.w; }
        public override bool Equals(object other) { return other is Quaternion && Equals((Quaternion)other); }
        public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2) ^ (w.GetHashCode() >> 1); }
        public override string ToString()
        {
            return string.Format(System.Globalization.CultureInfo.InvariantCulture, "({0:F1}, {1:F1}, {2:F1}, {3:F1})",
                                 x, y, z, w);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void NewQuaternion(ref float x, ref float y, ref float z, ref float w, out Quaternion result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Quaternion_Multiply(ref Quaternion a, object boxedA, ref Quaternion b, object boxedB, out Quaternion result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern object Quaternion_Multiply2(ref Quaternion q, object boxedQ, ref Vector3 v, object boxedV, out Vector3 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Quaternion_Equality(ref Quaternion a, object boxedA, ref Quaternion b, object boxedB);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Quaternion_Inequality(ref Quaternion a, object boxedA, ref Quaternion b, object boxedB);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Quaternion_Dot(ref Quaternion a, object boxedA, ref Quaternion b, object boxedB, out float result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Quaternion_Angle(ref Quaternion a, object boxedA, ref Quaternion b, object boxedB, out float result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Quaternion_Euler(ref Vector3 euler, object boxedEuler, out Quaternion result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Quaternion_Euler2(ref float x, ref float y, ref float z, out Quaternion result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern object Get_EulerAngle(ref Quaternion q, object boxedQ, out Vector3 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Get_Identity(out Quaternion result);
    }
}
