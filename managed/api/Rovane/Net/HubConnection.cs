// A real-time hub connection, as scripts name it in the delegate signatures
// the shell registers. The shell hands it to script callbacks; its working
// lives on the native side.
namespace Rovane.Net
{
    public class HubConnection
    {
        public string url;
    }
}
