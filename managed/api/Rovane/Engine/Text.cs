// A text label of the UI as scripts see it. Setting `text` raises the label's
// change notification, so a renderer that writes lines shows it; a change of
// its size or colour is drawn in the next frame.
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public sealed class Text : Behaviour
    {
        internal Text() { }

        public string text
        {
            get { return GetText(_handle); }
            set { SetText(_handle, value); }
        }

        public int fontSize
        {
            get { return GetFontSize(_handle); }
            set { SetFontSize(_handle, value); }
        }

        public Color color
        {
            get { Color value; GetColor(_handle, out value); return value; }
            set { SetColor(_handle, ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string GetText(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetText(long handle, string value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GetFontSize(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetFontSize(long handle, int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetColor(long handle, out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetColor(long handle, ref Color value);
    }
}
