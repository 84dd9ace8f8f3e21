// An engine operation handle, as scripts name it in the delegate signatures
// the shell registers. The shell hands it to script callbacks; its working
// lives on the native side.
namespace Rovane.Engine
{
    public class AsyncOperation
    {
        public bool isDone;
        public float progress;
    }
}
