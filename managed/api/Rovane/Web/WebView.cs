// An in-app web view, as scripts name it in the delegate signatures the shell
// registers. The shell hands it to script callbacks; its working lives on the
// native side.
namespace Rovane.Web
{
    public class WebView
    {
        public string url;
    }
}
