// A UI event record, as scripts name it in the delegate signatures the shell
// registers. The shell hands it to script callbacks; its working lives on the
// native side.
namespace Rovane.Engine.EventSystems
{
    public class BaseEventData
    {
        public bool used;
    }
}
