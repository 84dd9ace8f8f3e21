// The framework's base class for game behaviours written in script that the
// shell binds to scene objects without deriving from the engine's Behaviour:
// such a class receives only Awake from the shell. The binder stores the
// object it is attached to in `_sceneObject` and returns the instance's
// `_instanceID` (unique in the domain, given by the constructor; 0 for an
// instance made without running it) from ClassBind.AddClass.
using System.Threading;
using Rovane.Engine;

namespace Rovane.Core
{
    public class RBehaviour
    {
        static int lastInstanceID;

        public SceneObject _sceneObject;
        int _instanceID = Interlocked.Increment(ref lastInstanceID);

        public SceneObject sceneObject { get { return _sceneObject; } }
        public int instanceID { get { return _instanceID; } }
    }
}
