// An asset or scene load as scripts see it, in two forms. A running load
// (Assets.LoadAsync<T>, Assets.LoadSceneAsync) asks the loader while it runs:
// a stepped routine that yields it resumes once it is done, and reading
// `asset` then hands the loader's reference back (the asset stays with this
// request; otherwise that happens when the request is collected). A finished
// load is what a completion callback receives (Assets.LoadTextAsync): done,
// with its error and text. `error` is empty on success and while loading.
using System;
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public sealed class AssetRequest
    {
        // 0 for a finished load handed to a callback.
        readonly long _id;
        bool _released;
        string _url;
        bool _done;
        string _error = "";
        string _text = null;  // set by the shell for a finished load
        Asset _asset;

        // A finished load; the shell sets its fields.
        public AssetRequest() { }

        internal AssetRequest(long id, string url)
        {
            _id = id;
            _url = url;
        }

        ~AssetRequest()
        {
            if (_id == 0 || _released) return;
            // At process exit finalizers may run where the shell's calls are gone.
            try { Release(_id); }
            catch (Exception) { }
        }

        public string url { get { return _url; } }

        public bool isDone { get { return Finished ? _done : IsDone(_id); } }

        public float progress { get { return Finished ? 1f : Progress(_id); } }

        public string error { get { return Finished ? _error : Error(_id) ?? ""; } }

        // The text of a loaded text asset; null otherwise.
        public string text
        {
            get
            {
                if (_text != null || _id == 0) return _text;
                TextAsset loaded = asset as TextAsset;
                return loaded == null ? null : loaded.text;
            }
        }

        // The loaded asset once done (null while loading, after a failure, for
        // scenes and for a finished load handed to a callback).
        public Asset asset
        {
            get
            {
                if (Finished || !IsDone(_id)) return _asset;
                string storedType;
                byte[] bytes;
                _error = Error(_id) ?? "";
                if (Result(_id, out storedType, out bytes)) _asset = Asset.Make(_url, storedType, bytes);
                _done = true;
                _released = true;
                Release(_id);
                return _asset;
            }
        }

        bool Finished { get { return _id == 0 || _released; } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool IsDone(long id);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Progress(long id);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Error(long id);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Result(long id, out string storedType, out byte[] bytes);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Release(long id);
    }

    public static partial class Assets
    {
        // Loads the text asset at `path` and calls `completed` on the main
        // thread in a later frame (also for an asset loaded before) with the
        // finished load.
        public static void LoadTextAsync(string path, Action<AssetRequest> completed)
        {
            if (path == null) throw new ArgumentNullException("path");
            if (completed == null) throw new ArgumentNullException("completed");
            StartLoadText(path, completed);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void StartLoadText(string path, Action<AssetRequest> completed);
    }
}
