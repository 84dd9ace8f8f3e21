// A scene object as scripts see it: a wrapper of the engine's object (see
// Object). `new SceneObject(name)` creates an active object in the active
// scene. Components are reached by API class (GetComponent<Transform>()) or by
// script class (GetComponent<Player>()): a script class added with
// AddComponent<T>() comes back as the same script instance.
using System;
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public sealed class SceneObject : Object
    {
        Transform _transform;

        internal SceneObject() { }

        public SceneObject(string name) { Create(this, name); }

        // An active scene object by name, or by path from a root ("a/b"); null when none.
        public static SceneObject Find(string nameOrPath) { return FindObject(nameOrPath); }

        public string name
        {
            get { return GetName(_handle); }
            set { SetName(_handle, value); }
        }

        // The object's transform (the same one for its whole life).
        public Transform transform
        {
            get
            {
                if (_transform == null) _transform = GetTransform(_handle);
                return _transform;
            }
        }

        public bool activeSelf { get { return GetActiveSelf(_handle); } }
        public bool activeInHierarchy { get { return GetActiveInHierarchy(_handle); } }

        public void SetActive(bool value) { SetActiveOf(_handle, value); }

        // Adds a component: of an API class (a native component) or of a script
        // class (a script behaviour: its constructor, then Awake and OnEnable).
        public T AddComponent<T>() where T : class
        {
            return (T)AddComponentGeneric(this, TypeArguments<T>.list);
        }

        // The first component of an API class (derived classes included), or
        // the first script instance of exactly the script class T; null when none.
        public T GetComponent<T>() where T : class
        {
            return (T)GetComponentGeneric(this, TypeArguments<T>.list);
        }

        // The first component of the engine type `typeName`, or null.
        public Component GetComponent(string typeName) { return GetComponentNamed(_handle, typeName); }

        // Adds a component of the registered engine type `typeName`.
        public Component AddComponent(string typeName) { return AddComponentNamed(_handle, typeName); }

        public override string ToString() { return "SceneObject#" + _handle; }

        static class TypeArguments<T>
        {
            internal static readonly Type[] list = { typeof(T) };
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Create(SceneObject self, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern SceneObject FindObject(string nameOrPath);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string GetName(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetName(long handle, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Transform GetTransform(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetActiveSelf(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetActiveInHierarchy(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetActiveOf(long handle, bool value);

        // The generic component operations: `instance` is the scene object,
        // `typeArguments` the method's type arguments.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern object AddComponentGeneric(object instance, Type[] typeArguments);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern object GetComponentGeneric(object instance, Type[] typeArguments);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Component GetComponentNamed(long handle, string typeName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Component AddComponentNamed(long handle, string typeName);
    }
}
