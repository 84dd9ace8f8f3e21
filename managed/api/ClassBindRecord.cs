// A binding record that scripts build at run time and hand to
// ClassBind.AddClass: which script class to attach to the binder's scene
// object and how. The record lives in the shell; this object is its handle.
using System.Runtime.CompilerServices;

public class _ClassBind
{
    readonly long _handle;

    // Namespace "HotUpdateScripts", no class, UseConstructor true, the rest false.
    public _ClassBind() { _handle = New(); }

    ~_ClassBind() { Release(_handle); }

    public long handle { get { return _handle; } }

    public string Namespace
    {
        get { return GetNamespace(_handle); }
        set { SetNamespace(_handle, value); }
    }

    public string Class
    {
        get { return GetClass(_handle); }
        set { SetClass(_handle, value); }
    }

    public bool ActiveAfter
    {
        get { return GetActiveAfter(_handle); }
        set { SetActiveAfter(_handle, value); }
    }

    public bool UseConstructor
    {
        get { return GetUseConstructor(_handle); }
        set { SetUseConstructor(_handle, value); }
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern long New();

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void Release(long handle);

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetNamespace(long handle);

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetNamespace(long handle, string value);

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetClass(long handle);

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetClass(long handle, string value);

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetActiveAfter(long handle);

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetActiveAfter(long handle, bool value);

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetUseConstructor(long handle);

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetUseConstructor(long handle, bool value);
}
