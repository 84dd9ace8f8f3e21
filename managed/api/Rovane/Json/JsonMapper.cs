// JSON for scripts, served by the shell's JSON mapper: values and script
// objects (classes and structs by their public fields and properties, arrays,
// lists, dictionaries with text keys, the protected value types) to JSON text
// and back. `typeName` is the full name of the wanted type ("System.Int32",
// "System.String", a script class); a Type may be any of these, generic
// lists and dictionaries included.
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
            return ToObjectOfType(json, type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern object ToObjectOfType(string json, Type type);

        public static T ToObject<T>(string json) { return (T)ToObject(json, typeof(T)); }
    }
}
