// The sample class that script types may derive from to show how a native
// class with an overridable method is adapted: the native ExampleAPI's
// adaptor calls a script override of ExampleMethod, or the native method
// (which does nothing) when the script type has none.
namespace ProjectAdapter
{
    public class ExampleAPI : Rovane.Engine.Behaviour
    {
        protected ExampleAPI() { }

        public virtual void ExampleMethod() { }
    }
}
