// A slider of the UI as scripts see it: `value` stays inside [minValue, maxValue].
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public sealed class Slider : Behaviour
    {
        internal Slider() { }

        public float value
        {
            get { return GetValue(_handle); }
            set { SetValue(_handle, value); }
        }

        public float minValue { get { return GetMinValue(_handle); } }
        public float maxValue { get { return GetMaxValue(_handle); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float GetValue(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetValue(long handle, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float GetMinValue(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float GetMaxValue(long handle);
    }
}
