// Yielded from a stepped routine: resume once `seconds` of game time have passed.
namespace Rovane.Engine
{
    public sealed class WaitForSeconds
    {
        public readonly float seconds;

        public WaitForSeconds(float seconds) { this.seconds = seconds; }
    }
}
