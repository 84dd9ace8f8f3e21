// Types that scripts name in the delegate signatures the shell registers: an
// engine operation handle, a UI event record, an in-app web view and its
// message, a real-time hub connection and a JSON object node. The shell hands
// them to script callbacks; their working lives on the native side.
using System.Collections.Generic;

namespace Rovane.Engine
{
    public class AsyncOperation
    {
        public bool isDone;
        public float progress;
    }
}

namespace Rovane.Engine.EventSystems
{
    public class BaseEventData
    {
        public bool used;
    }
}

namespace Rovane.Web
{
    public class WebView
    {
        public string url;
    }

    public class WebViewMessage
    {
        public string rawMessage;
        public string scheme;
        public string path;
        public Dictionary<string, string> args = new Dictionary<string, string>();
    }
}

namespace Rovane.Net
{
    public class HubConnection
    {
        public string url;
    }
}

namespace Rovane.Json
{
    public class JsonObject : Dictionary<string, object>
    {
    }
}
