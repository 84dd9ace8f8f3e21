// The sample game's script behaviour: moves its object along `velocity`
// every frame and logs once when it reaches a trigger, where it stops.
using Rovane.Core;
using Rovane.Engine;

namespace HotUpdateScripts
{
    public class Runner : Behaviour
    {
        public Vector3 velocity = new Vector3(2f, 0f, 0f);
        bool _arrived;

        void Update()
        {
            if (!_arrived) transform.position = transform.position + velocity * Time.deltaTime;
        }

        void OnTriggerEnter(Collider other)
        {
            if (_arrived) return;
            _arrived = true;
            Log.Print("HotUpdateScripts: " + sceneObject.name + " reached " + other.sceneObject.name);
        }
    }
}
