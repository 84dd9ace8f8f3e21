// A binding record that scripts build at run time and hand to
// ClassBind.AddClass: which script class to attach to the binder's scene
// object and how. A plain script object: its values travel with the AddClass
// call, so nothing native outlives it.
public class _ClassBind
{
    // Namespace "HotUpdateScripts", no class, UseConstructor true, the rest false.
    public _ClassBind()
    {
        Namespace = "HotUpdateScripts";
        Class = "";
        UseConstructor = true;
    }

    // The empty text: the class has no namespace.
    public string Namespace { get; set; }
    public string Class { get; set; }
    // Enable the new behaviour and run its Awake at once (else it stays disabled).
    public bool ActiveAfter { get; set; }
    // false: a bare instance, its fields at their defaults, no constructor run.
    public bool UseConstructor { get; set; }
}
