// A rotation as a unit quaternion (x, y, z, w); Euler angles in degrees,
// applied z, then x, then y, as the engine's transforms do.
using System;

namespace Rovane.Engine
{
    public struct Quaternion : IEquatable<Quaternion>
    {
        public float x;
        public float y;
        public float z;
        public float w;

        const float DEG_2_RAD = (float)(Math.PI / 180.0);
        const float RAD_2_DEG = (float)(180.0 / Math.PI);

        public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }

        public static Quaternion identity { get { return new Quaternion(0f, 0f, 0f, 1f); } }

        public static Quaternion operator *(Quaternion a, Quaternion b)
        {
            return new Quaternion(
                a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
        }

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

        public static float Angle(Quaternion a, Quaternion b)
        {
            float dot = Math.Min(Math.Abs(Dot(a, b)), 1f);
            return dot > 1f - 1e-6f ? 0f : (float)Math.Acos(dot) * 2f * RAD_2_DEG;
        }

        public static Quaternion Euler(float x, float y, float z)
        {
            float hx = x * DEG_2_RAD * 0.5f, hy = y * DEG_2_RAD * 0.5f, hz = z * DEG_2_RAD * 0.5f;
            Quaternion qx = new Quaternion((float)Math.Sin(hx), 0f, 0f, (float)Math.Cos(hx));
            Quaternion qy = new Quaternion(0f, (float)Math.Sin(hy), 0f, (float)Math.Cos(hy));
            Quaternion qz = new Quaternion(0f, 0f, (float)Math.Sin(hz), (float)Math.Cos(hz));
            return qy * qx * qz;
        }

        public static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }

        public Vector3 eulerAngles
        {
            get
            {
                float sinX = 2f * (w * x - y * z);
                float ex = Math.Abs(sinX) >= 1f ? (float)(Math.Sign(sinX) * Math.PI / 2) : (float)Math.Asin(sinX);
                float ey = (float)Math.Atan2(2f * (w * y + x * z), 1f - 2f * (x * x + y * y));
                float ez = (float)Math.Atan2(2f * (w * z + x * y), 1f - 2f * (x * x + z * z));
                return new Vector3(Wrap(ex * RAD_2_DEG), Wrap(ey * RAD_2_DEG), Wrap(ez * RAD_2_DEG));
            }
        }

        static float Wrap(float degrees) { return degrees < 0f ? degrees + 360f : degrees; }

        public static bool operator ==(Quaternion a, Quaternion b) { return Dot(a, b) > 1f - 1e-6f; }
        public static bool operator !=(Quaternion a, Quaternion b) { return !(a == b); }

        public bool Equals(Quaternion other) { return x == other.x && y == other.y && z == other.z && w == other.w; }
        public override bool Equals(object other) { return other is Quaternion && Equals((Quaternion)other); }
        public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2) ^ (w.GetHashCode() >> 1); }
        public override string ToString() { return string.Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", x, y, z, w); }
    }
}
