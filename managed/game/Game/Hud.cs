// The heads-up display's script: a framework behaviour (RBehaviour) bound to
// the game canvas; the binder gives it its scene object and wakes it.
using Rovane.Core;

namespace HotUpdateScripts
{
    public class Hud : RBehaviour
    {
        void Awake() { Log.Print("Coin Run: HUD on " + _sceneObject.name); }
    }
}
