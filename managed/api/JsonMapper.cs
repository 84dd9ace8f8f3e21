// JSON for scripts, served by the shell's JSON mapper: values and script
// objects to JSON text and back. `typeName` is the full name of the wanted
// type ("System.Int32", "System.String", a script class).
using System;
using System.Runtime.CompilerServices;

namespace Rovane.Json
{
    public static class JsonMapper
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string ToJson(object value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern object ToObject(string json, string typeName);

        public static object ToObject(string json, Type type)
        {
            if (type == null) throw new ArgumentNullException("type");
            return ToObject(json, type.FullName);
        }

        public static T ToObject<T>(string json) { return (T)ToObject(json, typeof(T)); }
    }
}
