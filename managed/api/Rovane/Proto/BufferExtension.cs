// The serialiser's own store of the unknown fields of a script message (see
// IExtensible); the fields live in native memory, freed with this object.
using System.Runtime.CompilerServices;

namespace Rovane.Proto
{
    public sealed class BufferExtension
    {
        readonly long _id;

        public BufferExtension() { _id = Create(); }

        ~BufferExtension()
        {
            // At process exit finalizers may run where the shell's calls are gone.
            try { Free(_id); }
            catch (System.Exception) { }
        }

        // The kept fields' bytes, in arrival order.
        public byte[] ToArray() { return Fields(_id); }

        public int length { get { return Length(_id); } }

        public void Clear() { ClearFields(_id); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern long Create();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Free(long id);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern byte[] Fields(long id);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Length(long id);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void ClearFields(long id);
    }
}
