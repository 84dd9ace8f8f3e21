// Coin Run's runner, steered by the player: the left and right arrows (or A
// and D) run, Space (or the up arrow, or W) jumps from the ground. It
// collects the coins it touches (trigger colliders), stops at the goal's
// trigger (logging once when it reaches it; Restart puts it back at the
// start), faces the way it runs, and the main camera follows it along the
// level. Bound to the scene's "Runner"
// object.
using System;
using Rovane.Core;
using Rovane.Engine;

namespace HotUpdateScripts
{
    public class Runner : Behaviour
    {
        // How far left the runner may go, and the camera's range and height.
        const float LeftEdge = -6f;
        const float CameraMin = 0f;
        const float CameraMax = 8f;
        const float CameraAhead = 2.5f;
        const float CameraHeight = 1.2f;

        // Filled by the scene's binding record (world units and seconds).
        public float speed;
        public float jumpSpeed;
        public float gravity;
        public GameManager game;

        bool _arrived;
        float _rise;
        SpriteRenderer _body;

        Vector3 _start;

        void Start()
        {
            _body = sceneObject.GetComponent<SpriteRenderer>();
            _start = transform.position;
        }

        // Back at the start of the level, ready to run.
        public void Restart()
        {
            transform.position = _start;
            _rise = 0f;
            _arrived = false;
        }

        void Update()
        {
            if (_arrived) return;
            float dt = Time.deltaTime;
            Vector3 at = transform.position;
            bool grounded = at.y <= 0f;
            if (grounded && (Input.GetKeyDown(KeyCode.Space) || Input.GetKeyDown(KeyCode.UpArrow) ||
                             Input.GetKeyDown(KeyCode.W)))
            {
                _rise = jumpSpeed;
            }
            float move = Input.GetAxisRaw("Horizontal");
            float x = Math.Max(LeftEdge, at.x + move * speed * dt);
            float y = at.y + _rise * dt;
            _rise -= gravity * dt;
            if (y <= 0f)
            {
                y = 0f;
                _rise = 0f;
            }
            if (move != 0f && _body != null) _body.flipX = move < 0f;
            transform.position = new Vector3(x, y, at.z);
        }

        void LateUpdate()
        {
            Camera view = Camera.main;
            if (view == null) return;
            float x = Math.Min(CameraMax, Math.Max(CameraMin, transform.position.x + CameraAhead));
            view.transform.position = new Vector3(x, CameraHeight, -10f);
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
                game.Finish();
            }
        }
    }
}
