// The world and UI of a game as its scripts build and move them: colours, a
// camera, sprite renderers with sprites from the asset loader, and UI
// rectangles, images and labels.
using System.Globalization;
using Rovane.Engine;

namespace Fixtures
{
    public static class WorldCalls
    {
        static string Show(Vector3 v)
        {
            return string.Format(CultureInfo.InvariantCulture, "({0:F2}, {1:F2}, {2:F2})", v.x, v.y, v.z);
        }

        public static string Colours()
        {
            Color[] all = { Color.red, Color.green, Color.blue, Color.white, Color.black, Color.yellow, Color.cyan,
                            Color.magenta, Color.gray, Color.clear };
            string[] shown = new string[all.Length];
            for (int i = 0; i < all.Length; i++) shown[i] = all[i].ToString();
            return string.Join(" ", shown) + " " + (new Color(1f, 0f, 0f) == Color.red) + " " +
                   Color.Lerp(Color.black, Color.white, 0.25f);
        }

        // A camera at (x, y) and a runner drawn with the sprite at `spritePath`.
        public static string BuildWorld(float x, float y, string spritePath)
        {
            SceneObject eye = new SceneObject("Camera");
            eye.transform.position = new Vector3(x, y, -10f);
            Camera camera = eye.AddComponent<Camera>();
            camera.orthographicSize = 5f;
            camera.backgroundColor = new Color(0f, 0f, 0.5f, 1f);

            SceneObject runner = new SceneObject("Runner");
            SpriteRenderer body = runner.AddComponent<SpriteRenderer>();
            body.sprite = Assets.Load<Sprite>(spritePath);
            body.color = Color.yellow;
            body.size = new Vector2(2f, 1f);
            body.sortingOrder = 3;
            body.flipX = true;
            Sprite sprite = body.sprite;
            return (Camera.main == camera) + " " + sprite.name + " " + sprite.width + "x" + sprite.height + " " +
                   body.color + " " + body.sortingOrder + " " + body.flipX + " " + body.flipY + " " +
                   camera.backgroundColor + " " + camera.orthographicSize.ToString(CultureInfo.InvariantCulture);
        }

        public static string Convert(float x, float y)
        {
            Camera camera = Camera.main;
            if (camera == null) return "no camera";
            Vector3 screen = camera.WorldToScreenPoint(new Vector3(x, y, 0f));
            return Show(screen) + " " + Show(camera.ScreenToWorldPoint(screen));
        }

        public static string PlainRectangle(string path)
        {
            SpriteRenderer body = SceneObject.Find(path).GetComponent<SpriteRenderer>();
            body.sprite = null;
            return (body.sprite == null) + " " + body.color;
        }

        public static void Move(string path, float x, float y) { SceneObject.Find(path).transform.position = new Vector3(x, y, 0f); }

        public static void MoveUi(string path, float x, float y, float width, float height)
        {
            RectTransform rect = SceneObject.Find(path).GetComponent<RectTransform>();
            rect.anchoredPosition = new Vector2(x, y);
            rect.sizeDelta = new Vector2(width, height);
        }

        public static string ShapeUi(string path)
        {
            RectTransform rect = SceneObject.Find(path).GetComponent<RectTransform>();
            rect.anchorMin = new Vector2(0f, 0f);
            rect.anchorMax = new Vector2(1f, 0.5f);
            rect.pivot = new Vector2(0f, 1f);
            return rect.anchorMin + " " + rect.anchorMax + " " + rect.pivot + " " + rect.anchoredPosition + " " + rect.sizeDelta;
        }

        public static string Paint(string path, float r, float g, float b, int fontSize)
        {
            SceneObject panel = SceneObject.Find(path);
            Image image = panel.GetComponent<Image>();
            image.color = new Color(r, g, b);
            Text label = panel.GetComponent<Text>();
            label.color = Color.cyan;
            label.fontSize = fontSize;
            return image.color + " " + label.color + " " + label.fontSize + " " + (image.sprite == null);
        }

        static SceneObject _hidden;

        public static string Hide(string path)
        {
            _hidden = SceneObject.Find(path);
            _hidden.SetActive(false);
            return _hidden.activeSelf + " " + (SceneObject.Find(path) == null);
        }

        public static string Reveal()
        {
            _hidden.SetActive(true);
            return _hidden.activeSelf.ToString();
        }
    }
}
