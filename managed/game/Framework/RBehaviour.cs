// The framework's base class for game behaviours written in script. The shell
// binds such classes to scene objects: it sets `_sceneObject` to the object the
// behaviour is attached to and `_instanceID` to the native counterpart's id.
using Rovane.Engine;

namespace Rovane.Core
{
    public class RBehaviour
    {
        public SceneObject _sceneObject;
        public int _instanceID;

        public SceneObject sceneObject { get { return _sceneObject; } }
        public int instanceID { get { return _instanceID; } }
    }
}
