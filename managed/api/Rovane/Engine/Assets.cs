// Asset loads for scripts, through the shell's asset loader: synchronous
// (Load<T>, LoadText) and asynchronous (LoadAsync<T>, LoadSceneAsync, whose
// AssetRequest a stepped routine can yield to wait until it is done).
using System.Runtime.CompilerServices;

namespace Rovane.Engine
{
    public static partial class Assets
    {
        // The text of the text asset at `path`; a FileNotFoundException with the
        // loader's error text when it cannot be loaded.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string LoadText(string path);

        // The asset at `path` as T (TextAsset, DataAsset, PrefabAsset, SceneAsset
        // or Asset); a FileNotFoundException with the loader's error text when
        // it cannot be loaded.
        public static T Load<T>(string path) where T : Asset
        {
            string storedType;
            byte[] bytes;
            LoadAsset(path, Asset.LoaderTypeOf(typeof(T)), out storedType, out bytes);
            return (T)Asset.Make(path, storedType, bytes);
        }

        public static AssetRequest LoadAsync<T>(string path) where T : Asset
        {
            return new AssetRequest(LoadAssetAsync(path, Asset.LoaderTypeOf(typeof(T))), path);
        }

        // Loads a scene of the game's content (replacing the loaded ones unless `additive`).
        public static AssetRequest LoadSceneAsync(string path, bool additive)
        {
            return new AssetRequest(LoadScene(path, additive), path);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void LoadAsset(string path, string type, out string storedType, out byte[] bytes);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern long LoadAssetAsync(string path, string type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern long LoadScene(string path, bool additive);
    }
}
