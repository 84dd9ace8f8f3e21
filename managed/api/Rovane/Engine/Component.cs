// A component of a scene object as scripts see it: a wrapper, like SceneObject.
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public class Component : Object
    {
        internal Component() { }

        // A wrapper that an API class makes for a handle it was given. The
        // shell's own wrapper of the component is another object
        // (GetComponent<T>() gives that one).
        protected Component(long handle) { _handle = handle; }

        public SceneObject sceneObject { get { return GetSceneObject(_handle); } }

        public Transform transform { get { return sceneObject.transform; } }

        // The engine type name the component was registered under ("" for a script behaviour).
        public string typeName { get { return GetTypeName(_handle); } }

        public T GetComponent<T>() where T : class { return sceneObject.GetComponent<T>(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern SceneObject GetSceneObject(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string GetTypeName(long handle);
    }
}
