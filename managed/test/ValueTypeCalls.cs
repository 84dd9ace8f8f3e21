// The script API's vectors and quaternion as the value-type binder tests and
// benchmarks use them: every member of the binders' table, once through the
// public API (C# or native, as the API chooses) and once through the binder's
// internal call itself, on the same operands. Results come back as the exact
// bits of their floats ("3f800000 ..."), "true"/"false" for comparisons, and
// a 3-component result that the binder returned boxed carries " boxed".
using System;
using Rovane.Engine;

namespace Fixtures
{
    public static class ValueTypeCalls
    {
        // The public member `member` ("Vector3.Vector3_Add") on the operands:
        // a = (ax, ay, az, aw) and b = (bx, by, bz, bw) as vectors (their first
        // components) or rotations, and the scalar s.
        public static string Api(string member, float ax, float ay, float az, float aw,
                                 float bx, float by, float bz, float bw, float s)
        {
            Vector3 a3 = new Vector3(ax, ay, az), b3 = new Vector3(bx, by, bz);
            Vector2 a2 = new Vector2(ax, ay), b2 = new Vector2(bx, by);
            Quaternion qa = new Quaternion(ax, ay, az, aw), qb = new Quaternion(bx, by, bz, bw);
            switch (member)
            {
                case "Vector3.NewVector3": return V3(new Vector3(ax, ay, az));
                case "Vector3.NewVector3_2": return V3(new Vector3(ax, ay));
                case "Vector3.Vector3_Add": return V3(a3 + b3);
                case "Vector3.Vector3_Subtraction": return V3(a3 - b3);
                case "Vector3.Vector3_Multiply": return V3(a3 * s);
                case "Vector3.Vector3_Multiply2": return V3(s * a3);
                case "Vector3.Vector3_Division": return V3(a3 / s);
                case "Vector3.Vector3_Negate": return V3(-a3);
                case "Vector3.Vector3_Equality": return B(a3 == b3);
                case "Vector3.Vector3_Inequality": return B(a3 != b3);
                case "Vector3.Vector3_Dot": return F(Vector3.Dot(a3, b3));
                case "Vector3.Vector3_Cross": return V3(Vector3.Cross(a3, b3));
                case "Vector3.Vector3_Distance": return F(Vector3.Distance(a3, b3));
                case "Vector3.Get_Magnitude": return F(a3.magnitude);
                case "Vector3.Get_SqrMagnitude": return F(a3.sqrMagnitude);
                case "Vector3.Get_Normalized": return V3(a3.normalized);
                case "Vector3.Get_One": return V3(Vector3.one);
                case "Vector3.Get_Zero": return V3(Vector3.zero);
                case "Vector2.NewVector2": return V2(new Vector2(ax, ay));
                case "Vector2.Vector2_Add": return V2(a2 + b2);
                case "Vector2.Vector2_Subtraction": return V2(a2 - b2);
                case "Vector2.Vector2_Multiply": return V2(a2 * s);
                case "Vector2.Vector2_Multiply2": return V2(s * a2);
                case "Vector2.Vector2_Division": return V2(a2 / s);
                case "Vector2.Vector2_Negate": return V2(-a2);
                case "Vector2.Vector2_Equality": return B(a2 == b2);
                case "Vector2.Vector2_Inequality": return B(a2 != b2);
                case "Vector2.Vector2_Implicit": return V3((Vector3)a2);
                case "Vector2.Vector2_Implicit2": return V2((Vector2)a3);
                case "Vector2.Vector2_Dot": return F(Vector2.Dot(a2, b2));
                case "Vector2.Vector2_Distance": return F(Vector2.Distance(a2, b2));
                case "Vector2.Get_Magnitude": return F(a2.magnitude);
                case "Vector2.Get_SqrMagnitude": return F(a2.sqrMagnitude);
                case "Vector2.Get_Normalized": return V2(a2.normalized);
                case "Vector2.Get_One": return V2(Vector2.one);
                case "Vector2.Get_Zero": return V2(Vector2.zero);
                case "Quaternion.NewQuaternion": return Q(new Quaternion(ax, ay, az, aw));
                case "Quaternion.Quaternion_Multiply": return Q(qa * qb);
                case "Quaternion.Quaternion_Multiply2": return V3(qa * b3);
                case "Quaternion.Quaternion_Equality": return B(qa == qb);
                case "Quaternion.Quaternion_Inequality": return B(qa != qb);
                case "Quaternion.Quaternion_Dot": return F(Quaternion.Dot(qa, qb));
                case "Quaternion.Quaternion_Angle": return F(Quaternion.Angle(qa, qb));
                case "Quaternion.Quaternion_Euler": return Q(Quaternion.Euler(a3));
                case "Quaternion.Quaternion_Euler2": return Q(Quaternion.Euler(ax, ay, az));
                case "Quaternion.Get_EulerAngle": return V3(qa.eulerAngles);
                case "Quaternion.Get_Identity": return Q(Quaternion.identity);
                // Members besides the binders' table.
                case "Vector3.Directions":
                    return V3(Vector3.up) + " " + V3(Vector3.down) + " " + V3(Vector3.left) + " " + V3(Vector3.right) +
                           " " + V3(Vector3.forward) + " " + V3(Vector3.back);
                case "Vector3.Lerp": return V3(Vector3.Lerp(a3, b3, s));
                case "Vector3.MoveTowards": return V3(Vector3.MoveTowards(a3, b3, s));
                case "Vector2.Lerp": return V2(Vector2.Lerp(a2, b2, s));
                case "Quaternion.AngleAxis": return Q(Quaternion.AngleAxis(s, a3));
                case "Quaternion.AngleAxisTurns": return V3(Quaternion.AngleAxis(s, a3) * b3);
                case "Quaternion.Inverse": return Q(Quaternion.Inverse(qa));
                case "Quaternion.InverseUndoes":
                    Quaternion turn = Quaternion.Euler(ax, ay, az);
                    return B(Quaternion.Inverse(turn) * (turn * qb) == qb && turn * Quaternion.Inverse(turn) == Quaternion.identity);
            }
            throw new ArgumentException("no member " + member);
        }

        // The binder's internal call for `member` on the same operands. A box
        // kind ("Vector3", "Vector2", "Quaternion", "Int32") passes that
        // operand as a boxed value of that type made from its components
        // instead, its slot left zero; "" passes it in its slot.
        public static string Native(string member, string boxA, string boxB, float ax, float ay, float az, float aw,
                                    float bx, float by, float bz, float bw, float s)
        {
            object oa = Box(boxA, ax, ay, az, aw), ob = Box(boxB, bx, by, bz, bw);
            if (oa != null) ax = ay = az = aw = 0f;
            if (ob != null) bx = by = bz = bw = 0f;
            Vector3 a3 = new Vector3(ax, ay, az), b3 = new Vector3(bx, by, bz);
            Vector2 a2 = new Vector2(ax, ay), b2 = new Vector2(bx, by);
            Quaternion qa = new Quaternion(ax, ay, az, aw), qb = new Quaternion(bx, by, bz, bw);
            Vector3 r3;
            Vector2 r2;
            Quaternion rq;
            float rf;
            switch (member)
            {
                case "Vector3.NewVector3": Vector3.NewVector3(ref ax, ref ay, ref az, out r3); return V3(r3);
                case "Vector3.NewVector3_2": Vector3.NewVector3_2(ref ax, ref ay, out r3); return V3(r3);
                case "Vector3.Vector3_Add": Vector3.Vector3_Add(ref a3, oa, ref b3, ob, out r3); return V3(r3);
                case "Vector3.Vector3_Subtraction": Vector3.Vector3_Subtraction(ref a3, oa, ref b3, ob, out r3); return V3(r3);
                case "Vector3.Vector3_Multiply": Vector3.Vector3_Multiply(ref a3, oa, ref s, out r3); return V3(r3);
                case "Vector3.Vector3_Multiply2": Vector3.Vector3_Multiply2(ref s, ref a3, oa, out r3); return V3(r3);
                case "Vector3.Vector3_Division": Vector3.Vector3_Division(ref a3, oa, ref s, out r3); return V3(r3);
                case "Vector3.Vector3_Negate": Vector3.Vector3_Negate(ref a3, oa, out r3); return V3(r3);
                case "Vector3.Vector3_Equality": return B(Vector3.Vector3_Equality(ref a3, oa, ref b3, ob));
                case "Vector3.Vector3_Inequality": return B(Vector3.Vector3_Inequality(ref a3, oa, ref b3, ob));
                case "Vector3.Vector3_Dot": Vector3.Vector3_Dot(ref a3, oa, ref b3, ob, out rf); return F(rf);
                case "Vector3.Vector3_Cross": Vector3.Vector3_Cross(ref a3, oa, ref b3, ob, out r3); return V3(r3);
                case "Vector3.Vector3_Distance": Vector3.Vector3_Distance(ref a3, oa, ref b3, ob, out rf); return F(rf);
                case "Vector3.Get_Magnitude": Vector3.Get_Magnitude(ref a3, oa, out rf); return F(rf);
                case "Vector3.Get_SqrMagnitude": Vector3.Get_SqrMagnitude(ref a3, oa, out rf); return F(rf);
                case "Vector3.Get_Normalized": Vector3.Get_Normalized(ref a3, oa, out r3); return V3(r3);
                case "Vector3.Get_One": Vector3.Get_One(out r3); return V3(r3);
                case "Vector3.Get_Zero": Vector3.Get_Zero(out r3); return V3(r3);
                case "Vector2.NewVector2": Vector2.NewVector2(ref ax, ref ay, out r2); return V2(r2);
                case "Vector2.Vector2_Add": Vector2.Vector2_Add(ref a2, oa, ref b2, ob, out r2); return V2(r2);
                case "Vector2.Vector2_Subtraction": Vector2.Vector2_Subtraction(ref a2, oa, ref b2, ob, out r2); return V2(r2);
                case "Vector2.Vector2_Multiply": Vector2.Vector2_Multiply(ref a2, oa, ref s, out r2); return V2(r2);
                case "Vector2.Vector2_Multiply2": Vector2.Vector2_Multiply2(ref s, ref a2, oa, out r2); return V2(r2);
                case "Vector2.Vector2_Division": Vector2.Vector2_Division(ref a2, oa, ref s, out r2); return V2(r2);
                case "Vector2.Vector2_Negate": Vector2.Vector2_Negate(ref a2, oa, out r2); return V2(r2);
                case "Vector2.Vector2_Equality": return B(Vector2.Vector2_Equality(ref a2, oa, ref b2, ob));
                case "Vector2.Vector2_Inequality": return B(Vector2.Vector2_Inequality(ref a2, oa, ref b2, ob));
                case "Vector2.Vector2_Implicit": return Taken(Vector2.Vector2_Implicit(ref a2, oa, out r3), r3);
                case "Vector2.Vector2_Implicit2": Vector2.Vector2_Implicit2(ref a3, oa, out r2); return V2(r2);
                case "Vector2.Vector2_Dot": Vector2.Vector2_Dot(ref a2, oa, ref b2, ob, out rf); return F(rf);
                case "Vector2.Vector2_Distance": Vector2.Vector2_Distance(ref a2, oa, ref b2, ob, out rf); return F(rf);
                case "Vector2.Get_Magnitude": Vector2.Get_Magnitude(ref a2, oa, out rf); return F(rf);
                case "Vector2.Get_SqrMagnitude": Vector2.Get_SqrMagnitude(ref a2, oa, out rf); return F(rf);
                case "Vector2.Get_Normalized": Vector2.Get_Normalized(ref a2, oa, out r2); return V2(r2);
                case "Vector2.Get_One": Vector2.Get_One(out r2); return V2(r2);
                case "Vector2.Get_Zero": Vector2.Get_Zero(out r2); return V2(r2);
                case "Quaternion.NewQuaternion": Quaternion.NewQuaternion(ref ax, ref ay, ref az, ref aw, out rq); return Q(rq);
                case "Quaternion.Quaternion_Multiply": Quaternion.Quaternion_Multiply(ref qa, oa, ref qb, ob, out rq); return Q(rq);
                case "Quaternion.Quaternion_Multiply2": return Taken(Quaternion.Quaternion_Multiply2(ref qa, oa, ref b3, ob, out r3), r3);
                case "Quaternion.Quaternion_Equality": return B(Quaternion.Quaternion_Equality(ref qa, oa, ref qb, ob));
                case "Quaternion.Quaternion_Inequality": return B(Quaternion.Quaternion_Inequality(ref qa, oa, ref qb, ob));
                case "Quaternion.Quaternion_Dot": Quaternion.Quaternion_Dot(ref qa, oa, ref qb, ob, out rf); return F(rf);
                case "Quaternion.Quaternion_Angle": Quaternion.Quaternion_Angle(ref qa, oa, ref qb, ob, out rf); return F(rf);
                case "Quaternion.Quaternion_Euler": Quaternion.Quaternion_Euler(ref a3, oa, out rq); return Q(rq);
                case "Quaternion.Quaternion_Euler2": Quaternion.Quaternion_Euler2(ref ax, ref ay, ref az, out rq); return Q(rq);
                case "Quaternion.Get_EulerAngle": return Taken(Quaternion.Get_EulerAngle(ref qa, oa, out r3), r3);
                case "Quaternion.Get_Identity": Quaternion.Get_Identity(out rq); return Q(rq);
            }
            throw new ArgumentException("no member " + member);
        }

        // `n` runs of `member`, through the public API (native false) or the
        // binder's internal call (native true), on fixed operands; returns a
        // component of the last result so that the work is used.
        public static float Loop(string member, bool native, int n)
        {
            return native ? NativeLoop(member, n) : ApiLoop(member, n);
        }

        // A frame's worth of typical vector work: positions moved by velocities,
        // distances and directions (the arithmetic loop of the benchmarks).
        public static float Move(int n)
        {
            Vector3 position = new Vector3(0f, 0f, 0f), velocity = new Vector3(1f, 0.5f, 0.25f);
            Vector3 target = new Vector3(100f, 50f, 25f);
            float dt = 0.016f, travelled = 0f;
            for (int i = 0; i < n; i++)
            {
                position = position + velocity * dt;
                Vector3 toTarget = target - position;
                travelled += Vector3.Distance(position, target) + Vector3.Dot(toTarget.normalized, velocity);
                if (position == target) velocity = -velocity;
            }
            return travelled + position.magnitude;
        }

        static float ApiLoop(string member, int n)
        {
            float ax = 1f, ay = 2f, az = 3f, aw = 0.5f, bx = 4f, by = 5f, bz = 6f, s = 1.5f;
            Vector3 a3 = new Vector3(ax, ay, az), b3 = new Vector3(bx, by, bz), s3 = a3;
            Vector2 a2 = new Vector2(ax, ay), b2 = new Vector2(bx, by), s2 = a2;
            Quaternion qa = Quaternion.Euler(10f, 20f, 30f), qb = Quaternion.Euler(40f, 50f, 60f), sq = qa;
            bool sb = false;
            float sf = 0f;
            switch (member)
            {
                case "Vector3.NewVector3": for (int i = 0; i < n; i++) s3 = new Vector3(ax, ay, az); return s3.x;
                case "Vector3.NewVector3_2": for (int i = 0; i < n; i++) s3 = new Vector3(ax, ay); return s3.x;
                case "Vector3.Vector3_Add": for (int i = 0; i < n; i++) s3 = a3 + b3; return s3.x;
                case "Vector3.Vector3_Subtraction": for (int i = 0; i < n; i++) s3 = a3 - b3; return s3.x;
                case "Vector3.Vector3_Multiply": for (int i = 0; i < n; i++) s3 = a3 * s; return s3.x;
                case "Vector3.Vector3_Multiply2": for (int i = 0; i < n; i++) s3 = s * a3; return s3.x;
                case "Vector3.Vector3_Division": for (int i = 0; i < n; i++) s3 = a3 / s; return s3.x;
                case "Vector3.Vector3_Negate": for (int i = 0; i < n; i++) s3 = -a3; return s3.x;
                case "Vector3.Vector3_Equality": for (int i = 0; i < n; i++) sb = a3 == b3; return sb ? 1f : 0f;
                case "Vector3.Vector3_Inequality": for (int i = 0; i < n; i++) sb = a3 != b3; return sb ? 1f : 0f;
                case "Vector3.Vector3_Dot": for (int i = 0; i < n; i++) sf = Vector3.Dot(a3, b3); return sf;
                case "Vector3.Vector3_Cross": for (int i = 0; i < n; i++) s3 = Vector3.Cross(a3, b3); return s3.x;
                case "Vector3.Vector3_Distance": for (int i = 0; i < n; i++) sf = Vector3.Distance(a3, b3); return sf;
                case "Vector3.Get_Magnitude": for (int i = 0; i < n; i++) sf = a3.magnitude; return sf;
                case "Vector3.Get_SqrMagnitude": for (int i = 0; i < n; i++) sf = a3.sqrMagnitude; return sf;
                case "Vector3.Get_Normalized": for (int i = 0; i < n; i++) s3 = a3.normalized; return s3.x;
                case "Vector3.Get_One": for (int i = 0; i < n; i++) s3 = Vector3.one; return s3.x;
                case "Vector3.Get_Zero": for (int i = 0; i < n; i++) s3 = Vector3.zero; return s3.x;
                case "Vector2.NewVector2": for (int i = 0; i < n; i++) s2 = new Vector2(ax, ay); return s2.x;
                case "Vector2.Vector2_Add": for (int i = 0; i < n; i++) s2 = a2 + b2; return s2.x;
                case "Vector2.Vector2_Subtraction": for (int i = 0; i < n; i++) s2 = a2 - b2; return s2.x;
                case "Vector2.Vector2_Multiply": for (int i = 0; i < n; i++) s2 = a2 * s; return s2.x;
                case "Vector2.Vector2_Multiply2": for (int i = 0; i < n; i++) s2 = s * a2; return s2.x;
                case "Vector2.Vector2_Division": for (int i = 0; i < n; i++) s2 = a2 / s; return s2.x;
                case "Vector2.Vector2_Negate": for (int i = 0; i < n; i++) s2 = -a2; return s2.x;
                case "Vector2.Vector2_Equality": for (int i = 0; i < n; i++) sb = a2 == b2; return sb ? 1f : 0f;
                case "Vector2.Vector2_Inequality": for (int i = 0; i < n; i++) sb = a2 != b2; return sb ? 1f : 0f;
                case "Vector2.Vector2_Implicit": for (int i = 0; i < n; i++) s3 = (Vector3)a2; return s3.x;
                case "Vector2.Vector2_Implicit2": for (int i = 0; i < n; i++) s2 = (Vector2)a3; return s2.x;
                case "Vector2.Vector2_Dot": for (int i = 0; i < n; i++) sf = Vector2.Dot(a2, b2); return sf;
                case "Vector2.Vector2_Distance": for (int i = 0; i < n; i++) sf = Vector2.Distance(a2, b2); return sf;
                case "Vector2.Get_Magnitude": for (int i = 0; i < n; i++) sf = a2.magnitude; return sf;
                case "Vector2.Get_SqrMagnitude": for (int i = 0; i < n; i++) sf = a2.sqrMagnitude; return sf;
                case "Vector2.Get_Normalized": for (int i = 0; i < n; i++) s2 = a2.normalized; return s2.x;
                case "Vector2.Get_One": for (int i = 0; i < n; i++) s2 = Vector2.one; return s2.x;
                case "Vector2.Get_Zero": for (int i = 0; i < n; i++) s2 = Vector2.zero; return s2.x;
                case "Quaternion.NewQuaternion": for (int i = 0; i < n; i++) sq = new Quaternion(ax, ay, az, aw); return sq.x;
                case "Quaternion.Quaternion_Multiply": for (int i = 0; i < n; i++) sq = qa * qb; return sq.x;
                case "Quaternion.Quaternion_Multiply2": for (int i = 0; i < n; i++) s3 = qa * b3; return s3.x;
                case "Quaternion.Quaternion_Equality": for (int i = 0; i < n; i++) sb = qa == qb; return sb ? 1f : 0f;
                case "Quaternion.Quaternion_Inequality": for (int i = 0; i < n; i++) sb = qa != qb; return sb ? 1f : 0f;
                case "Quaternion.Quaternion_Dot": for (int i = 0; i < n; i++) sf = Quaternion.Dot(qa, qb); return sf;
                case "Quaternion.Quaternion_Angle": for (int i = 0; i < n; i++) sf = Quaternion.Angle(qa, qb); return sf;
                case "Quaternion.Quaternion_Euler": for (int i = 0; i < n; i++) sq = Quaternion.Euler(a3); return sq.x;
                case "Quaternion.Quaternion_Euler2": for (int i = 0; i < n; i++) sq = Quaternion.Euler(ax, ay, az); return sq.x;
                case "Quaternion.Get_EulerAngle": for (int i = 0; i < n; i++) s3 = qa.eulerAngles; return s3.x;
                case "Quaternion.Get_Identity": for (int i = 0; i < n; i++) sq = Quaternion.identity; return sq.x;
            }
            throw new ArgumentException("no member " + member);
        }

        static float NativeLoop(string member, int n)
        {
            float ax = 1f, ay = 2f, az = 3f, aw = 0.5f, bx = 4f, by = 5f, bz = 6f, s = 1.5f;
            Vector3 a3 = new Vector3(ax, ay, az), b3 = new Vector3(bx, by, bz), r3 = a3;
            Vector2 a2 = new Vector2(ax, ay), b2 = new Vector2(bx, by), r2 = a2;
            Quaternion qa = Quaternion.Euler(10f, 20f, 30f), qb = Quaternion.Euler(40f, 50f, 60f), rq = qa;
            object oa = null, ob = null, boxes = null;
            bool sb = false;
            float rf = 0f;
            switch (member)
            {
                case "Vector3.NewVector3": for (int i = 0; i < n; i++) Vector3.NewVector3(ref ax, ref ay, ref az, out r3); return r3.x;
                case "Vector3.NewVector3_2": for (int i = 0; i < n; i++) Vector3.NewVector3_2(ref ax, ref ay, out r3); return r3.x;
                case "Vector3.Vector3_Add": for (int i = 0; i < n; i++) Vector3.Vector3_Add(ref a3, oa, ref b3, ob, out r3); return r3.x;
                case "Vector3.Vector3_Subtraction": for (int i = 0; i < n; i++) Vector3.Vector3_Subtraction(ref a3, oa, ref b3, ob, out r3); return r3.x;
                case "Vector3.Vector3_Multiply": for (int i = 0; i < n; i++) Vector3.Vector3_Multiply(ref a3, oa, ref s, out r3); return r3.x;
                case "Vector3.Vector3_Multiply2": for (int i = 0; i < n; i++) Vector3.Vector3_Multiply2(ref s, ref a3, oa, out r3); return r3.x;
                case "Vector3.Vector3_Division": for (int i = 0; i < n; i++) Vector3.Vector3_Division(ref a3, oa, ref s, out r3); return r3.x;
                case "Vector3.Vector3_Negate": for (int i = 0; i < n; i++) Vector3.Vector3_Negate(ref a3, oa, out r3); return r3.x;
                case "Vector3.Vector3_Equality": for (int i = 0; i < n; i++) sb = Vector3.Vector3_Equality(ref a3, oa, ref b3, ob); return sb ? 1f : 0f;
                case "Vector3.Vector3_Inequality": for (int i = 0; i < n; i++) sb = Vector3.Vector3_Inequality(ref a3, oa, ref b3, ob); return sb ? 1f : 0f;
                case "Vector3.Vector3_Dot": for (int i = 0; i < n; i++) Vector3.Vector3_Dot(ref a3, oa, ref b3, ob, out rf); return rf;
                case "Vector3.Vector3_Cross": for (int i = 0; i < n; i++) Vector3.Vector3_Cross(ref a3, oa, ref b3, ob, out r3); return r3.x;
                case "Vector3.Vector3_Distance": for (int i = 0; i < n; i++) Vector3.Vector3_Distance(ref a3, oa, ref b3, ob, out rf); return rf;
                case "Vector3.Get_Magnitude": for (int i = 0; i < n; i++) Vector3.Get_Magnitude(ref a3, oa, out rf); return rf;
                case "Vector3.Get_SqrMagnitude": for (int i = 0; i < n; i++) Vector3.Get_SqrMagnitude(ref a3, oa, out rf); return rf;
                case "Vector3.Get_Normalized": for (int i = 0; i < n; i++) Vector3.Get_Normalized(ref a3, oa, out r3); return r3.x;
                case "Vector3.Get_One": for (int i = 0; i < n; i++) Vector3.Get_One(out r3); return r3.x;
                case "Vector3.Get_Zero": for (int i = 0; i < n; i++) Vector3.Get_Zero(out r3); return r3.x;
                case "Vector2.NewVector2": for (int i = 0; i < n; i++) Vector2.NewVector2(ref ax, ref ay, out r2); return r2.x;
                case "Vector2.Vector2_Add": for (int i = 0; i < n; i++) Vector2.Vector2_Add(ref a2, oa, ref b2, ob, out r2); return r2.x;
                case "Vector2.Vector2_Subtraction": for (int i = 0; i < n; i++) Vector2.Vector2_Subtraction(ref a2, oa, ref b2, ob, out r2); return r2.x;
                case "Vector2.Vector2_Multiply": for (int i = 0; i < n; i++) Vector2.Vector2_Multiply(ref a2, oa, ref s, out r2); return r2.x;
                case "Vector2.Vector2_Multiply2": for (int i = 0; i < n; i++) Vector2.Vector2_Multiply2(ref s, ref a2, oa, out r2); return r2.x;
                case "Vector2.Vector2_Division": for (int i = 0; i < n; i++) Vector2.Vector2_Division(ref a2, oa, ref s, out r2); return r2.x;
                case "Vector2.Vector2_Negate": for (int i = 0; i < n; i++) Vector2.Vector2_Negate(ref a2, oa, out r2); return r2.x;
                case "Vector2.Vector2_Equality": for (int i = 0; i < n; i++) sb = Vector2.Vector2_Equality(ref a2, oa, ref b2, ob); return sb ? 1f : 0f;
                case "Vector2.Vector2_Inequality": for (int i = 0; i < n; i++) sb = Vector2.Vector2_Inequality(ref a2, oa, ref b2, ob); return sb ? 1f : 0f;
                case "Vector2.Vector2_Implicit": for (int i = 0; i < n; i++) boxes = Vector2.Vector2_Implicit(ref a2, oa, out r3); return r3.x;
                case "Vector2.Vector2_Implicit2": for (int i = 0; i < n; i++) Vector2.Vector2_Implicit2(ref a3, oa, out r2); return r2.x;
                case "Vector2.Vector2_Dot": for (int i = 0; i < n; i++) Vector2.Vector2_Dot(ref a2, oa, ref b2, ob, out rf); return rf;
                case "Vector2.Vector2_Distance": for (int i = 0; i < n; i++) Vector2.Vector2_Distance(ref a2, oa, ref b2, ob, out rf); return rf;
                case "Vector2.Get_Magnitude": for (int i = 0; i < n; i++) Vector2.Get_Magnitude(ref a2, oa, out rf); return rf;
                case "Vector2.Get_SqrMagnitude": for (int i = 0; i < n; i++) Vector2.Get_SqrMagnitude(ref a2, oa, out rf); return rf;
                case "Vector2.Get_Normalized": for (int i = 0; i < n; i++) Vector2.Get_Normalized(ref a2, oa, out r2); return r2.x;
                case "Vector2.Get_One": for (int i = 0; i < n; i++) Vector2.Get_One(out r2); return r2.x;
                case "Vector2.Get_Zero": for (int i = 0; i < n; i++) Vector2.Get_Zero(out r2); return r2.x;
                case "Quaternion.NewQuaternion": for (int i = 0; i < n; i++) Quaternion.NewQuaternion(ref ax, ref ay, ref az, ref aw, out rq); return rq.x;
                case "Quaternion.Quaternion_Multiply": for (int i = 0; i < n; i++) Quaternion.Quaternion_Multiply(ref qa, oa, ref qb, ob, out rq); return rq.x;
                case "Quaternion.Quaternion_Multiply2": for (int i = 0; i < n; i++) boxes = Quaternion.Quaternion_Multiply2(ref qa, oa, ref b3, ob, out r3); return r3.x;
                case "Quaternion.Quaternion_Equality": for (int i = 0; i < n; i++) sb = Quaternion.Quaternion_Equality(ref qa, oa, ref qb, ob); return sb ? 1f : 0f;
                case "Quaternion.Quaternion_Inequality": for (int i = 0; i < n; i++) sb = Quaternion.Quaternion_Inequality(ref qa, oa, ref qb, ob); return sb ? 1f : 0f;
                case "Quaternion.Quaternion_Dot": for (int i = 0; i < n; i++) Quaternion.Quaternion_Dot(ref qa, oa, ref qb, ob, out rf); return rf;
                case "Quaternion.Quaternion_Angle": for (int i = 0; i < n; i++) Quaternion.Quaternion_Angle(ref qa, oa, ref qb, ob, out rf); return rf;
                case "Quaternion.Quaternion_Euler": for (int i = 0; i < n; i++) Quaternion.Quaternion_Euler(ref a3, oa, out rq); return rq.x;
                case "Quaternion.Quaternion_Euler2": for (int i = 0; i < n; i++) Quaternion.Quaternion_Euler2(ref ax, ref ay, ref az, out rq); return rq.x;
                case "Quaternion.Get_EulerAngle": for (int i = 0; i < n; i++) boxes = Quaternion.Get_EulerAngle(ref qa, oa, out r3); return r3.x;
                case "Quaternion.Get_Identity": for (int i = 0; i < n; i++) Quaternion.Get_Identity(out rq); return rq.x;
            }
            GC.KeepAlive(boxes);
            throw new ArgumentException("no member " + member);
        }

        static object Box(string kind, float x, float y, float z, float w)
        {
            switch (kind)
            {
                case "": return null;
                case "Vector3": return new Vector3(x, y, z);
                case "Vector2": return new Vector2(x, y);
                case "Quaternion": return new Quaternion(x, y, z, w);
                case "Int32": return (int)x;
            }
            throw new ArgumentException("no box kind " + kind);
        }

        static string Taken(object boxed, Vector3 written)
        {
            return boxed == null ? V3(written) : V3((Vector3)boxed) + " boxed";
        }

        static string F(float f) { return BitConverter.ToInt32(BitConverter.GetBytes(f), 0).ToString("x8"); }
        static string V3(Vector3 v) { return F(v.x) + " " + F(v.y) + " " + F(v.z); }
        static string V2(Vector2 v) { return F(v.x) + " " + F(v.y); }
        static string Q(Quaternion q) { return F(q.x) + " " + F(q.y) + " " + F(q.z) + " " + F(q.w); }
        static string B(bool b) { return b ? "true" : "false"; }
    }
}
