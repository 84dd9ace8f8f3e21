// Asset loads for scripts, through the shell's asset loader (synchronous).
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public static partial class Assets
    {
        // The text of the text asset at `path`; a FileNotFoundException with the
        // loader's error text when it cannot be loaded.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string LoadText(string path);
    }
}
