// Coin Run's game: reads the level, places its coins, keeps the score and
// the best score (kept across runs with PlayerPrefs) and shows them, floats
// a "+10" over each coin collected, shows the finish line at the goal (where
// R runs the level again), and
// switches the language when the language button is pressed (a click, a
// tap, or a click of an input timeline). Bound to the scene's "Game" object;
// its fields come from the binding record.
using Rovane.Core;
using Rovane.Engine;
using Rovane.Json;

namespace HotUpdateScripts
{
    public class GameManager : Behaviour
    {
        // The PlayerPrefs key of the best score.
        public const string BestKey = "coinrun.best";
        const float PopupSeconds = 0.7f;
        // The game canvas's height in canvas units (its scaler's reference).
        const float CanvasHeight = 720f;

        // Filled by the scene's binding record.
        public Text scoreLabel;
        public Text bestLabel;
        public Text popup;
        public Text finish;
        public Button languageButton;
        public PrefabAsset coinPrefab;
        public TextAsset level;
        public SceneObject runner;

        RInt _score;
        int _best;
        int _collected;
        int _coins;
        bool _finished;
        float _popupAge = PopupSeconds;
        Vector2 _popupStart;
        RectTransform _popupRect;
        Level _level;

        public int score { get { return _score; } }

        void Start()
        {
            Level read = JsonMapper.ToObject<Level>(level.text);
            _level = read;
            PlaceCoins();
            _coins = read.coins.Count;
            _best = PlayerPrefs.GetInt(BestKey, 0);
            Log.Print("Coin Run: level " + read.name + ", " + _coins + " coins for " + runner.name + "; rule: " +
                      Rules.Description);
            Log.Print("Coin Run: best score " + _best);
            _popupRect = popup.sceneObject.GetComponent<RectTransform>();
            popup.sceneObject.SetActive(false);
            finish.sceneObject.SetActive(false);
            ShowScore();
            languageButton.onClick.AddListener(SwitchLanguage);
        }

        void Update()
        {
            if (_finished && Input.GetKeyDown(KeyCode.R)) Restart();
            if (_popupAge >= PopupSeconds) return;
            _popupAge += Time.deltaTime;
            if (_popupAge >= PopupSeconds)
            {
                popup.sceneObject.SetActive(false);
                return;
            }
            // The number rises and fades.
            float done = _popupAge / PopupSeconds;
            _popupRect.anchoredPosition = _popupStart + new Vector2(0f, 90f * done);
            Color shown = popup.color;
            shown.a = 1f - done * done;
            popup.color = shown;
        }

        void PlaceCoins()
        {
            for (int i = 0; i < _level.coins.Count; i++)
            {
                SceneObject coin = Object.Instantiate(coinPrefab);
                coin.name = "Coin" + (i + 1);
                coin.transform.position = new Vector3(_level.coins[i].x, _level.coins[i].y, 0f);
            }
        }

        // After the goal, R runs the level again: the coins back, the score 0.
        void Restart()
        {
            for (int i = 0; i < _level.coins.Count; i++)
            {
                SceneObject left = SceneObject.Find("Coin" + (i + 1));
                if (left != null) Object.Destroy(left);
            }
            PlaceCoins();
            _score = 0;
            _collected = 0;
            _finished = false;
            finish.sceneObject.SetActive(false);
            runner.GetComponent<Runner>().Restart();
            ShowScore();
            Log.Print("Coin Run: the run starts again");
        }

        // The runner touched `coin`.
        public void Collect(SceneObject coin)
        {
            _collected++;
            int value = Rules.CoinValue(_collected);
            _score += value;
            ShowPopup("+" + value, coin.transform.position);
            Object.Destroy(coin);
            ShowScore();
            Log.Print("Coin Run: " + coin.name + " collected (+" + value + "), score " + _score +
                      (_collected == _coins ? ", every coin found" : ""));
        }

        // The runner reached the goal: the run is over.
        public void Finish()
        {
            if (_finished) return;
            _finished = true;
            finish.sceneObject.SetActive(true);
            if (_score > _best)
            {
                _best = _score;
                PlayerPrefs.SetInt(BestKey, _best);
                PlayerPrefs.Save();
                Log.Print("Coin Run: a new best score, " + _best + ", saved");
            }
            ShowScore();
        }

        // `text` floats up from the world point `at`, over the world.
        void ShowPopup(string text, Vector3 at)
        {
            Camera view = Camera.main;
            if (view == null) return;
            // Screen pixels (the camera's centre is the screen's) to canvas
            // units (the canvas's origin is in the middle).
            Vector3 screen = view.WorldToScreenPoint(at);
            Vector3 middle = view.WorldToScreenPoint(view.transform.position);
            float units = middle.y > 0f ? CanvasHeight / (2f * middle.y) : 1f;
            _popupStart = new Vector2((screen.x - middle.x) * units, (screen.y - middle.y) * units + 40f);
            _popupRect.anchoredPosition = _popupStart;
            popup.text = text;
            popup.color = new Color(0.85f, 0.42f, 0f, 1f);
            popup.sceneObject.SetActive(true);
            _popupAge = 0f;
        }

        void ShowScore()
        {
            scoreLabel.text = Localization.GetString("score") + " " + _score;
            bestLabel.text = Localization.GetString("best") + " " + _best;
            if (_finished) finish.text = Localization.GetString("finish") + " " + _score + " - " + Localization.GetString("again");
        }

        void SwitchLanguage()
        {
            string next = Localization.CurrentLanguage == "zh-cn" ? "en" : "zh-cn";
            Localization.ChangeLanguage(next);
            ShowScore();
            Log.Print("Coin Run: language " + next);
        }
    }
}
