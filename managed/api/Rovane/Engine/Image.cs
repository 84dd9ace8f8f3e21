// A filled rectangle of the UI as scripts see it: its colour, or its sprite
// tinted by the colour. A change is drawn in the next frame.
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public sealed class Image : Behaviour
    {
        Sprite _sprite;

        internal Image() { }

        public Color color
        {
            get { Color value; GetColor(_handle, out value); return value; }
            set { SetColor(_handle, ref value); }
        }

        // The picture drawn in the rectangle; null for a plain fill.
        public Sprite sprite
        {
            get { return Sprite.Named(GetSpritePath(_handle), ref _sprite); }
            set
            {
                SetSpritePath(_handle, value == null ? null : value.name);
                _sprite = value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetColor(long handle, out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetColor(long handle, ref Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string GetSpritePath(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetSpritePath(long handle, string path);
    }
}
