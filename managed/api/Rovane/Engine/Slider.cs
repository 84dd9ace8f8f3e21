// A slider of the UI as scripts see it: `value` stays inside [minValue, maxValue];
// onValueChanged is raised with the new value whenever the kept value changes.
using System.Runtime.CompilerServices;
using Rovane.Engine.Events;

namespace Rovane.Engine
{
    public sealed class Slider : Behaviour
    {
        EngineEvent<float> _onValueChanged;

        internal Slider() { }

        public float value
        {
            get { return GetValue(_handle); }
            set { SetValue(_handle, value); }
        }

        public float minValue { get { return GetMinValue(_handle); } }
        public float maxValue { get { return GetMaxValue(_handle); } }

        public EngineEvent<float> onValueChanged
        {
            get
            {
                if (_onValueChanged == null) _onValueChanged = new EngineEvent<float>(GetOnValueChanged(_handle));
                return _onValueChanged;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float GetValue(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetValue(long handle, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float GetMinValue(long handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float GetMaxValue(long handle);

        // The handle of the native slider's value-change event.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern long GetOnValueChanged(long handle);
    }
}
