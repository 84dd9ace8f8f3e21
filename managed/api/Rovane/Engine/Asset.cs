// Assets loaded through the shell's asset loader, as scripts see them: copies
// of what the loader holds (so that they stay valid after the loader unloads
// the bundle). Assets.Load<T>(path) gives the asset of the class T asks for:
// TextAsset, DataAsset, PrefabAsset, SceneAsset, Sprite, or Asset for any of
// them.
using System;
using System.Text;

namespace Rovane.Engine
{
    public abstract class Asset
    {
        readonly string _name;
        readonly string _typeName;

        internal Asset(string name, string typeName)
        {
            _name = name;
            _typeName = typeName;
        }

        // The asset's path as stored ("Assets/HotUpdateResources/Prefab/Coin.prefab").
        public string name { get { return _name; } }
        // The stored type name ("TextAsset", "SceneAsset", "GameObject", a data class).
        public string typeName { get { return _typeName; } }

        // The loader's type name for a requested asset class.
        internal static string LoaderTypeOf(Type type)
        {
            if (type == typeof(TextAsset)) return "TextAsset";
            if (type == typeof(PrefabAsset)) return "GameObject";
            if (type == typeof(SceneAsset)) return "SceneAsset";
            if (type == typeof(DataAsset)) return "DataAsset";
            if (type == typeof(Sprite)) return "Sprite";
            if (type == typeof(Asset)) return "Object";
            throw new ArgumentException(type.FullName + " is not an asset class");
        }

        // The asset object for what the loader gave: the stored type and the
        // bytes (a text asset's own bytes, or a JSON document's text).
        internal static Asset Make(string name, string storedType, byte[] bytes)
        {
            switch (storedType)
            {
                case "TextAsset": return new TextAsset(name, bytes);
                case "GameObject": return new PrefabAsset(name, Encoding.UTF8.GetString(bytes));
                case "SceneAsset": return new SceneAsset(name, Encoding.UTF8.GetString(bytes));
                case "Sprite": return new Sprite(name, BitConverter.ToInt32(bytes, 0), BitConverter.ToInt32(bytes, 4));
                default: return new DataAsset(name, storedType, Encoding.UTF8.GetString(bytes));
            }
        }
    }

    public sealed class TextAsset : Asset
    {
        readonly byte[] _bytes;
        string _text;

        internal TextAsset(string name, byte[] bytes) : base(name, "TextAsset") { _bytes = bytes; }

        public byte[] bytes { get { return (byte[])_bytes.Clone(); } }

        // The bytes as UTF-8 text, without a leading byte-order mark.
        public string text
        {
            get
            {
                if (_text == null)
                {
                    string decoded = Encoding.UTF8.GetString(_bytes);
                    _text = decoded.Length > 0 && decoded[0] == '\uFEFF' ? decoded.Substring(1) : decoded;
                }
                return _text;
            }
        }
    }

    // A data asset: its class name and its stored fields as a JSON object text.
    public sealed class DataAsset : Asset
    {
        readonly string _fields;

        internal DataAsset(string name, string className, string fields) : base(name, className) { _fields = fields; }

        public string className { get { return typeName; } }
        public string fields { get { return _fields; } }
    }

    // A prefab: an object-tree document that Object.Instantiate(prefab) builds.
    public sealed class PrefabAsset : Asset
    {
        readonly string _document;

        internal PrefabAsset(string name, string document) : base(name, "GameObject") { _document = document; }

        public string document { get { return _document; } }
    }

    // A scene's object-tree document (Assets.LoadSceneAsync loads the scene itself).
    public sealed class SceneAsset : Asset
    {
        readonly string _document;

        internal SceneAsset(string name, string document) : base(name, "SceneAsset") { _document = document; }

        public string document { get { return _document; } }
    }

    // A picture (a PNG file of the content project) that sprite renderers and
    // images draw: its path and its size in pixels.
    public sealed class Sprite : Asset
    {
        readonly int _width;
        readonly int _height;

        internal Sprite(string name, int width, int height) : base(name, "Sprite")
        {
            _width = width;
            _height = height;
        }

        public int width { get { return _width; } }
        public int height { get { return _height; } }

        // The sprite at `path` (null: none), reusing `cache` when it is that one.
        internal static Sprite Named(string path, ref Sprite cache)
        {
            if (path == null) cache = null;
            else if (cache == null || cache.name != path) cache = Assets.Load<Sprite>(path);
            return cache;
        }
    }
}
