// What OnCollisionEnter/Stay/Exit receive: the other collider of the contact,
// its scene object and that object's transform.
namespace Rovane.Engine
{
    public sealed class Collision
    {
        readonly Collider _collider;

        internal Collision(Collider collider) { _collider = collider; }

        public Collider collider { get { return _collider; } }
        public SceneObject sceneObject { get { return _collider == null ? null : _collider.sceneObject; } }
        public Transform transform { get { return _collider == null ? null : _collider.transform; } }
    }
}
