// The base of the engine objects as scripts see them: scene objects and
// components. A wrapper names its native object by handle (the object's
// instance id); the shell keeps one wrapper per native object, so the same
// object always comes back as the same wrapper. The handle of a destroyed
// object stays a valid value, but using it raises a NullReferenceException.
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public class Object
    {
        // Set by the shell when it makes or adopts the wrapper.
        internal long _handle;

        internal Object() { }

        public long handle { get { return _handle; } }

        // False once the native object has been destroyed (or for a script
        // behaviour that was never added to a scene object).
        public bool isAlive { get { return _handle != 0 && IsAlive(_handle); } }

        // A copy of a scene object (with its children and stored components)
        // or of a component's scene object (the copy's component of the same
        // place is returned), as a new root of the active scene.
        public static Object Instantiate(Object original)
        {
            if (original == null) throw new System.ArgumentNullException("original");
            return InstantiateObject(original._handle);
        }

        public static T Instantiate<T>(T original) where T : Object
        {
            return (T)Instantiate((Object)original);
        }

        // A new scene object tree made from a prefab asset; its root is returned.
        public static SceneObject Instantiate(PrefabAsset prefab)
        {
            if (prefab == null) throw new System.ArgumentNullException("prefab");
            return InstantiateDocument(prefab.document, prefab.name);
        }

        // Destroys the object at the end of the frame: a scene object with its
        // children and components, or one component. Null is ignored.
        public static void Destroy(Object obj)
        {
            if (obj != null && obj._handle != 0) DestroyObject(obj._handle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool IsAlive(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object InstantiateObject(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern SceneObject InstantiateDocument(string document, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void DestroyObject(long handle);
    }
}
