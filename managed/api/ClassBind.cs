// The class binder placed on scene objects, as scripts see it: AddClass binds
// one more script class to the binder's scene object at run time (for
// subclasses of Rovane.Core.RBehaviour it returns the new instance's
// "_instanceID" as text, otherwise null).
using System.Runtime.CompilerServices;

public sealed class ClassBind : Rovane.Engine.Behaviour
{
    internal ClassBind() { }

    public string AddClass(_ClassBind record)
    {
        if (record == null) throw new System.ArgumentNullException("record");
        return AddClassOf(_handle, record.Namespace, record.Class, record.ActiveAfter, record.UseConstructor);
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string AddClassOf(long handle, string ns, string cls, bool activeAfter, bool useConstructor);
}
