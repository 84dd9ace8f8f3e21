// A JSON data node as script callbacks receive it: one JSON value, kept as
// its text, with its parts read through the shell's JSON mapper.
namespace Rovane.Json
{
    public class JsonData
    {
        readonly string _json;

        public JsonData(string json) { _json = json ?? "null"; }

        public string ToJson() { return _json; }

        public T ToObject<T>() { return JsonMapper.ToObject<T>(_json); }

        public override string ToString() { return _json; }
    }
}
