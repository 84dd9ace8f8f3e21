// UI elements and assets as a game's scripts use them.
using System;
using Rovane.Engine;
using Rovane.Engine.Events;

namespace Fixtures
{
    public static class UiCalls
    {
        public static Button ButtonOf(string path) { return SceneObject.Find(path).GetComponent<Button>(); }
        public static Text TextOf(string path) { return SceneObject.Find(path).GetComponent<Text>(); }
        public static Slider SliderOf(string path) { return SceneObject.Find(path).GetComponent<Slider>(); }

        public static void Listen(Button button, string label) { button.onClick.AddListener(() => Journal.Add(label)); }

        public static void ListenAndFail(Button button)
        {
            button.onClick.AddListener(() => { throw new InvalidOperationException("listener failed"); });
        }

        // Adds a listener that removes itself when it runs.
        public static void ListenOnce(Button button, string label)
        {
            EventCallback once = null;
            once = () => { Journal.Add(label); button.onClick.RemoveListener(once); };
            button.onClick.AddListener(once);
        }

        static void Clicked() { Journal.Add("clicked"); }

        // Adds the same method twice, removes it once through a new delegate,
        // then raises the event itself; returns the counts on the way.
        public static string AddTwiceRemoveOnceAndRaise(Button button)
        {
            button.onClick.AddListener(Clicked);
            button.onClick.AddListener(Clicked);
            int added = button.onClick.listenerCount;
            button.onClick.RemoveListener(Clicked);
            int removed = button.onClick.listenerCount;
            button.onClick.Invoke();
            return added + " " + removed;
        }

        public static int ListenerCount(Button button) { return button.onClick.listenerCount; }
        public static void RemoveAll(Button button) { button.onClick.RemoveAllListeners(); }

        // Raises the click itself and goes on.
        public static void RaiseClick(Button button) { button.onClick.Invoke(); Journal.Add("script went on"); }

        public static void ListenToValue(Slider slider, string label)
        {
            slider.onValueChanged.AddListener(value => Journal.Add(label + " " + value.ToString(System.Globalization.CultureInfo.InvariantCulture)));
        }

        public static void RaiseValue(Slider slider, float value) { slider.onValueChanged.Invoke(value); }

        public static bool Press(Button button) { return button.Click(); }
        public static void SetText(Text text, string value) { text.text = value; }
        public static string GetText(Text text) { return text.text; }
        public static float SetValue(Slider slider, float value) { slider.value = value; return slider.value; }
        public static bool SameEventTwice(Button button) { return ReferenceEquals(button.onClick, ButtonOf(button.sceneObject.name).onClick); }
    }

    public static class AssetCalls
    {
        public static string Text(string path) { return Assets.Load<TextAsset>(path).text; }
        public static string DataFields(string path) { DataAsset data = Assets.Load<DataAsset>(path); return data.className + " " + data.fields; }
        public static string Any(string path) { Asset asset = Assets.Load<Asset>(path); return asset.GetType().Name + " " + asset.typeName; }
        public static string Spawn(string path)
        {
            SceneObject made = Rovane.Engine.Object.Instantiate(Assets.Load<PrefabAsset>(path));
            return made.name + " " + (made.GetComponent<Text>() != null);
        }
        public static string SceneDocument(string path) { return Assets.Load<SceneAsset>(path).document; }
        public static AssetRequest Later(string path) { return Assets.LoadAsync<TextAsset>(path); }
        public static string Taken(AssetRequest request)
        {
            TextAsset text = (TextAsset)request.asset;
            return request.isDone + " [" + request.error + "] " + (text == null ? "null" : text.text) + " " + request.text;
        }
    }
}
