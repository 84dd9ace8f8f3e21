// Draws a sprite in the world at its transform (position, z rotation, scale):
// `size` world units wide and high, tinted by `color`; without a sprite a
// plain rectangle of `color`. Renderers with a higher sortingOrder are drawn
// over lower ones. Disabling it (enabled = false) hides it.
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public sealed class SpriteRenderer : Behaviour
    {
        Sprite _sprite;

        internal SpriteRenderer() { }

        // The sprite drawn; null for a plain rectangle. A sprite named by the
        // scene is loaded when it is first read.
        public Sprite sprite
        {
            get { return Sprite.Named(GetSpritePath(_handle), ref _sprite); }
            set
            {
                SetSpritePath(_handle, value == null ? null : value.name);
                _sprite = value;
            }
        }

        public Color color
        {
            get { Color value; GetColor(_handle, out value); return value; }
            set { SetColor(_handle, ref value); }
        }

        // Width and height in world units, before the transform's scale.
        public Vector2 size
        {
            get { Vector2 value; GetSize(_handle, out value); return value; }
            set { SetSize(_handle, ref value); }
        }

        public int sortingOrder
        {
            get { return GetSortingOrder(_handle); }
            set { SetSortingOrder(_handle, value); }
        }

        public bool flipX
        {
            get { return GetFlipX(_handle); }
            set { SetFlipX(_handle, value); }
        }

        public bool flipY
        {
            get { return GetFlipY(_handle); }
            set { SetFlipY(_handle, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string GetSpritePath(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetSpritePath(long handle, string path);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetColor(long handle, out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetColor(long handle, ref Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetSize(long handle, out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetSize(long handle, ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GetSortingOrder(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetSortingOrder(long handle, int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetFlipX(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetFlipX(long handle, bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetFlipY(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetFlipY(long handle, bool value);
    }
}
