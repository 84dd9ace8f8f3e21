// A scene object as scripts see it: a handle that the shell gave out. The
// object itself lives in the engine; a handle of a destroyed object stays a
// valid value, but using it raises a NullReferenceException.
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public class SceneObject
    {
        readonly long _handle;

        public SceneObject(long handle) { _handle = handle; }

        public long handle { get { return _handle; } }

        // An active scene object by name, or by path from a root ("a/b"); null when none.
        public static SceneObject Find(string nameOrPath)
        {
            long found = FindHandle(nameOrPath);
            return found == 0 ? null : new SceneObject(found);
        }

        public bool isAlive { get { return IsAlive(_handle); } }

        public string name
        {
            get { return GetName(_handle); }
            set { SetName(_handle, value); }
        }

        public bool activeSelf { get { return GetActiveSelf(_handle); } }

        public void SetActive(bool value) { SetActiveOf(_handle, value); }

        // The first component of the engine type `typeName`, or null.
        public Component GetComponent(string typeName)
        {
            long found = GetComponentHandle(_handle, typeName);
            return found == 0 ? null : new Component(found);
        }

        // Adds a component of the registered engine type `typeName`.
        public Component AddComponent(string typeName)
        {
            return new Component(AddComponentHandle(_handle, typeName));
        }

        public override string ToString() { return "SceneObject#" + _handle; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern long FindHandle(string nameOrPath);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool IsAlive(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string GetName(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetName(long handle, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetActiveSelf(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetActiveOf(long handle, bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern long GetComponentHandle(long handle, string typeName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern long AddComponentHandle(long handle, string typeName);
    }
}
