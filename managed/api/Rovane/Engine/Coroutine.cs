// A stepped routine started by Behaviour.StartCoroutine: stop it with
// StopCoroutine, or yield it from another routine to wait until it has ended.
namespace Rovane.Engine
{
    public sealed class Coroutine
    {
        internal readonly long _id;

        internal Coroutine(long id) { _id = id; }
    }
}
