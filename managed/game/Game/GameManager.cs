// Coin Run's game: reads the level, places its coins, keeps the score and
// shows it, and switches the language when the language button is pressed.
// Bound to the scene's "Game" object; its fields come from the binding record.
using System.Collections;
using Rovane.Core;
using Rovane.Engine;
using Rovane.Json;

namespace HotUpdateScripts
{
    public class GameManager : Behaviour
    {
        // Filled by the scene's binding record.
        public Text scoreLabel;
        public Button languageButton;
        public PrefabAsset coinPrefab;
        public TextAsset level;
        public SceneObject runner;
        public float tapLanguageAfter;

        RInt _score;
        int _collected;
        int _coins;

        public int score { get { return _score; } }

        void Start()
        {
            Level read = JsonMapper.ToObject<Level>(level.text);
            for (int i = 0; i < read.coins.Count; i++)
            {
                SceneObject coin = Object.Instantiate(coinPrefab);
                coin.name = "Coin" + (i + 1);
                coin.transform.position = new Vector3(read.coins[i].x, read.coins[i].y, 0f);
            }
            _coins = read.coins.Count;
            Log.Print("Coin Run: level " + read.name + ", " + _coins + " coins for " + runner.name + "; rule: " +
                      Rules.Description);
            ShowScore();
            languageButton.onClick.AddListener(SwitchLanguage);
            StartCoroutine(TapLanguageButton());
        }

        // The runner touched `coin`.
        public void Collect(SceneObject coin)
        {
            _collected++;
            int value = Rules.CoinValue(_collected);
            _score += value;
            Object.Destroy(coin);
            ShowScore();
            Log.Print("Coin Run: " + coin.name + " collected (+" + value + "), score " + _score +
                      (_collected == _coins ? ", every coin found" : ""));
        }

        void ShowScore() { scoreLabel.text = Localization.GetString("score") + " " + _score; }

        void SwitchLanguage()
        {
            string next = Localization.CurrentLanguage == "zh-cn" ? "en" : "zh-cn";
            Localization.ChangeLanguage(next);
            ShowScore();
            Log.Print("Coin Run: language " + next);
        }

        // What a player does after a moment: presses the language button.
        IEnumerator TapLanguageButton()
        {
            yield return new WaitForSeconds(tapLanguageAfter);
            languageButton.Click();
        }
    }
}
