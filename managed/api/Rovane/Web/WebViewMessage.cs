// A message from an in-app web view, as scripts name it in the delegate
// signatures the shell registers. The shell hands it to script callbacks; its
// working lives on the native side.
using System.Collections.Generic;

namespace Rovane.Web
{
    public class WebViewMessage
    {
        public string rawMessage;
        public string scheme;
        public string path;
        public Dictionary<string, string> args = new Dictionary<string, string>();
    }
}
