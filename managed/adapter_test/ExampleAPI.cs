// The sample class that script types may derive from to show how a native
// class with an overridable method is adapted: the native ExampleAPI's
// adaptor calls a script override of ExampleMethod, or the native method
// (which does nothing) when the script type has none. Only the adaptor's
// tests derive from it, so it is a fixture of its own, AdapterFixtures.dll:
// like the API, an assembly that script assemblies refer to and that is not
// loaded as a script assembly, so its classes are the native side.
namespace ProjectAdapter
{
    public class ExampleAPI : Rovane.Engine.Behaviour
    {
        protected ExampleAPI() { }

        public virtual void ExampleMethod() { }
    }
}
