// A scene object as scripts see it: a handle that the shell gave out. The
// object itself lives in the engine; a handle of a destroyed object stays
// valid as a value but names nothing.
namespace Rovane.Engine
{
    public class SceneObject
    {
        readonly long _handle;

        public SceneObject(long handle) { _handle = handle; }

        public long handle { get { return _handle; } }

        public override string ToString() { return "SceneObject#" + _handle; }
    }
}
