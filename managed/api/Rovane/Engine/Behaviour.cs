// The base class of script behaviours (and the engine's own behaviours as
// scripts see them). A script class derived from it and added with
// SceneObject.AddComponent<T>() receives the engine's events through methods
// of the usual names, declared with any visibility: Awake, OnEnable, Start,
// FixedUpdate, Update, LateUpdate, OnDisable, OnDestroy, OnTriggerEnter/Stay/
// Exit(Collider) and OnCollisionEnter/Stay/Exit(Collision). A class that
// lacks one of them costs nothing for that event.
using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public class Behaviour : Component
    {
        protected Behaviour() { }

        // A disabled behaviour gets no per-frame events; enabling raises
        // OnEnable, disabling OnDisable.
        public bool enabled
        {
            get { return GetEnabled(_handle); }
            set { SetEnabled(_handle, value); }
        }

        public bool isActiveAndEnabled { get { return GetActiveAndEnabled(_handle); } }

        // Runs `routine` as a stepped routine of this behaviour, its first step
        // at once: `yield return null` waits a frame, a WaitForSeconds that
        // much game time, a nested IEnumerator runs to its end first, a
        // Coroutine until it has ended, an AssetRequest until it is done.
        public Coroutine StartCoroutine(IEnumerator routine)
        {
            if (routine == null) throw new ArgumentNullException("routine");
            long id = StartRoutine(_handle, routine);
            return id == 0 ? null : new Coroutine(id);
        }

        public void StopCoroutine(Coroutine routine)
        {
            if (routine != null) StopRoutine(_handle, routine._id);
        }

        public void StopCoroutine(IEnumerator routine)
        {
            if (routine != null) StopRoutineOf(_handle, routine);
        }

        public void StopAllCoroutines() { StopAllRoutines(_handle); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetEnabled(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetEnabled(long handle, bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetActiveAndEnabled(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern long StartRoutine(long handle, IEnumerator routine);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void StopRoutine(long handle, long routine);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void StopRoutineOf(long handle, IEnumerator routine);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void StopAllRoutines(long handle);
    }
}
