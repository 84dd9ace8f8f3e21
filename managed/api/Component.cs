// A component of a scene object as scripts see it: a handle, like SceneObject.
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public class Component
    {
        readonly long _handle;

        public Component(long handle) { _handle = handle; }

        public long handle { get { return _handle; } }

        public SceneObject sceneObject { get { return new SceneObject(GetSceneObjectHandle(_handle)); } }

        // The engine type name the component was registered under.
        public string typeName { get { return GetTypeName(_handle); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern long GetSceneObjectHandle(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string GetTypeName(long handle);
    }
}
