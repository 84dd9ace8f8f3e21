// Coin Run's runner: moves its object along +x every frame, collects the
// coins it touches (trigger colliders) and stops at the goal's trigger,
// logging once when it reaches it. Bound to the scene's "Runner" object.
using Rovane.Core;
using Rovane.Engine;

namespace HotUpdateScripts
{
    public class Runner : Behaviour
    {
        // Filled by the scene's binding record.
        public float speed;
        public GameManager game;

        bool _arrived;

        void Update()
        {
            if (!_arrived) transform.position = transform.position + new Vector3(speed * Time.deltaTime, 0f, 0f);
        }

        void OnTriggerEnter(Collider other)
        {
            string name = other.sceneObject.name;
            if (name.StartsWith("Coin"))
            {
                game.Collect(other.sceneObject);
            }
            else if (name == "Goal" && !_arrived)
            {
                _arrived = true;
                Log.Print("HotUpdateScripts: Runner reached Goal with score " + game.score);
            }
        }
    }
}
