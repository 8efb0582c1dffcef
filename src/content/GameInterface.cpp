#include "content/GameInterface.h"

#include <string>

#include "content/CarData.h"
#include "platform/widgets/Sprite.h"

namespace Tavrix::Content {

using Platform::Color;
using Platform::TextAnchor;
using Platform::Vec2;

int kMinPaintButtons();

namespace {

// ---- the little language the layout is written in ----

const Color kPanel = Color::Hex(0x1d2240, 0.92f);
const Color kCard = Color::Hex(0xffffff);
const Color kAccent = Color::Hex(0xffb703);
const Color kGreen = Color::Hex(0x2ec27e);
const Color kPurple = Color::Hex(0x7b2ff7);
const Color kDark = Color::Hex(0x2b2d42);
const Color kClear = Color::Clear();

constexpr Vec2 kLeft{0.f, 0.5f}, kRight{1.f, 0.5f}, kTop{0.5f, 1.f}, kBottom{0.5f, 0.f};
constexpr Vec2 kTopLeft{0.f, 1.f}, kTopRight{1.f, 1.f}, kBottomLeft{0.f, 0.f}, kBottomRight{1.f, 0.f};

using Nodes = std::vector<WidgetNode>;

WidgetNode Group(std::string name, WidgetRect rect, Nodes children = {}) {
    WidgetNode n;
    n.name = std::move(name);
    n.rect = rect;
    n.children = std::move(children);
    return n;
}
WidgetNode Img(std::string name, WidgetRect rect, Color color, Nodes children = {}) {
    WidgetNode n = Group(std::move(name), rect, std::move(children));
    n.kind = WidgetKind::Image;
    n.color = color;
    return n;
}
WidgetNode Label(std::string name, WidgetRect rect, std::string text, int size = 44, Color color = Color::White(),
                 TextAnchor align = TextAnchor::MiddleCenter) {
    WidgetNode n = Group(std::move(name), rect);
    n.kind = WidgetKind::Text;
    n.text = std::move(text);
    n.fontSize = size;
    n.color = color;
    n.align = align;
    return n;
}
WidgetNode Btn(std::string name, WidgetRect rect, std::string text, Color color = kAccent, Nodes children = {}) {
    WidgetNode n = Img(std::move(name), rect, color, std::move(children));
    n.kind = WidgetKind::Button;
    n.text = std::move(text);
    return n;
}
WidgetNode Bar(std::string name, WidgetRect rect, Color fill) {
    WidgetNode n = Group(std::move(name), rect);
    n.kind = WidgetKind::Slider;
    n.color = fill;
    return n;
}
WidgetNode Switch(std::string name, WidgetRect rect) {
    WidgetNode n = Img(std::move(name), rect, Color::Hex(0xdfe3ee));
    n.kind = WidgetKind::Toggle;
    return n;
}
WidgetNode Screen(std::string name, int sorting, Nodes children, bool shown = false) {
    WidgetNode n = Group(std::move(name), Fill(), std::move(children));
    n.kind = WidgetKind::Canvas;
    n.sortingOrder = sorting;
    n.active = shown;
    return n;
}
WidgetNode Hidden(WidgetNode n) {
    n.active = false;
    return n;
}
WidgetNode Faded(WidgetNode n) {
    n.canvasGroup = true;
    return n;
}
WidgetNode Filled(WidgetNode n) {
    n.filled = true;
    return n;
}
WidgetNode Row(WidgetNode n, float spacing) {
    n.row = true;
    n.rowSpacing = spacing;
    return n;
}
WidgetNode Tagged(WidgetNode n, std::string tag) {
    n.tag = std::move(tag);
    return n;
}
WidgetNode Animated(WidgetNode n, std::string controller) {
    n.animator = std::move(controller);
    return n;
}
WidgetNode WithSprite(WidgetNode n, std::string sprite) {
    n.sprite = std::move(sprite);
    return n;
}
std::string Indexed(const std::string& field, int i) { return field + "[" + std::to_string(i) + "]"; }

// ---- the screens ----

WidgetNode LoadingScreen(const TextsData& texts) {
    // The loading tip is the panel's fourth child, where the loading panel looks for it.
    return Screen("loadingCanvas", 100,
                  {Img("loadingPanel", Fill(), Color::Hex(0x14213d),
                       {Img("Backdrop", Fill(), Color::Hex(0x14213d)),
                        Label("Title", At(0, 200, 900, 160), texts.Label("loadingLabel", "LOADING"), 96, kAccent),
                        WithSprite(Img("Spinner", At(0, 0, 160, 160), kAccent), "Spinner"),
                        Label("Tip", At(0, -260, 900, 240), texts.loadingTipFirstLevel, 44)})},
                  true);
}

WidgetNode SideButton(const std::string& name, Vec2 edge, float y, const std::string& text, Color color,
                      Nodes extra = {}, int column = 0) {
    // Columns of 150-unit buttons 170 apart, clear of the progression row above and the upgrade cards below.
    const float inward = 95.f + 170.f * static_cast<float>(column);
    float x = edge.x < 0.5f ? inward : -inward;
    Nodes children = {Label("Caption", At(0, -64, 200, 36), text, 26)};
    for (auto& e : extra) children.push_back(std::move(e));
    return Img(name, At(x, y, 150, 150, edge), kClear, {Btn("Button", Fill(8), "", color, std::move(children))});
}

WidgetNode SideIcon(const std::string& sprite) {
    return WithSprite(Img("Icon", At(0, 12, 84, 84), Color::White()), sprite);
}

WidgetNode UpgradeRow(const std::string& track, float x, const char* title, Color color) {
    // The button's children 3, 4 and 5 are the top-level decoration, the price group and the video badge.
    return Img(track + "Upgrade", At(x, 250, 320, 380, kBottom), Color::Hex(0xffffff, 0.9f),
               {Label(track + "LevelText", At(0, 150, 300, 50), "LEVEL 1", 36, kDark),
                Bar(track + "Slider", At(0, 110, 260, 18), color),
                Btn(track + "ButtonTransform", At(0, -60, 280, 200), "", color,
                    {Label("Title", At(0, -10, 260, 40), title, 32),
                     WithSprite(Img("Icon", At(0, 40, 80, 80), Color::White()), std::string("Upgrade") + title),
                     Img("Glow", Fill(), Color::Clear()), Img("Decoration", At(110, 80, 50, 50), kAccent),
                     Group("PriceGroup", At(0, -60, 260, 60),
                           {WithSprite(Img("Coin", At(-90, 0, 44, 44), Color::White()), "Coin"),
                            Label(track + "PriceText", At(20, 0, 200, 60), "0", 40)}),
                     Hidden(Group("VideoBadge", At(0, -60, 260, 60),
                                  {WithSprite(Img("Video", At(-90, 0, 50, 40), Color::White()), "Video"),
                                   Label("Free", At(20, 0, 200, 60), "FREE", 40)}))})});
}

WidgetNode StartMenu(const TuningData& tuning) {
    Nodes progression;
    progression.push_back(WithSprite(Img("currentEnvironment", At(-420, 0, 120, 120), Color::White()), "Environment0"));
    for (int i = 0; i < 10; ++i) {
        progression.push_back(Img(Indexed("progressionImages", i), At(-300 + 66.f * static_cast<float>(i), 0, 50, 50),
                                  tuning.levelUpcomingColor));
    }
    progression.push_back(WithSprite(Img("nextEnvironment", At(420, 0, 120, 120), Color::White()), "Environment1"));

    Nodes menu = {
        Faded(Img("levelPanel", At(0, -200, 900, 110, kTop), kPanel,
                  {Label("levelText", Fill(10), "Level 1", 52, Color::White())})),
        Faded(Group("progressionCanvasGroup", At(0, -340, 1000, 140, kTop), std::move(progression))),
        SideButton("carsButtonPanel", kLeft, 460, "GARAGE", kAccent,
                   {WithSprite(Img("shopButtonIcon", At(0, 10, 110, 68), Color::White()), "Car0"),
                    Hidden(Img("shopButtonNotification", At(60, 60, 40, 40), Color::Hex(0xff3b3b)))}),
        SideButton("iapButtonPanel", kLeft, 290, "STORE", kPurple, {SideIcon("Store")}),
        SideButton("dailyRewardButtonPanel", kLeft, 120, "DAILY", kGreen, {SideIcon("Calendar")}),
        SideButton("achievementsButtonPanel", kLeft, -50, "TROPHIES", Color::Hex(0x8d99ae), {SideIcon("Trophy")}),
        SideButton("leaderboardButtonPanel", kLeft, -220, "RANKS", Color::Hex(0x8d99ae), {SideIcon("Podium")}),
        SideButton("rateButtonPanel", kLeft, -390, "RATE", Color::Hex(0x8d99ae), {SideIcon("Star")}),
        // Beside the garage, on the levels that lend a car.
        SideButton("alternativeCarButton", kLeft, 460, "TRY CAR", kPurple, {}, 1),
        SideButton("tryButtonPanel", kRight, 460, "TEST DRIVE", kPurple, {SideIcon("Car0")}),
        SideButton("winCarButton", kRight, 290, "WIN CAR", kAccent, {SideIcon("Gift")}),
        SideButton("MissionButton", kRight, 120, "MISSIONS", kGreen,
                   {SideIcon("Missions"),
                    Hidden(Img("challengesButtonNotification", At(60, 60, 40, 40), Color::Hex(0xff3b3b)))}),
        Btn("settingsButton", At(-90, -90, 120, 120, kTopRight), "", Color::Hex(0x8d99ae),
            {WithSprite(Img("Gear", Fill(20), Color::White()), "Settings")}),
        Label("levelName", At(0, -440, 1000, 60, kTop), "", 40, Color::White()),
        Hidden(Group("levelButtonsContainer", At(0, 700, 600, 100, kBottom),
                     {Btn("PreviousLevelButton", At(-150, 0, 260, 90), "PREVIOUS", kDark),
                      Btn("NextLevelButton", At(150, 0, 260, 90), "NEXT", kDark)})),
        UpgradeRow("speed", -340, "SPEED", Color::Hex(0xff7b00)),
        UpgradeRow("brake", 0, "BRAKE", Color::Hex(0xff3b3b)),
        UpgradeRow("acceleration", 340, "POWER", Color::Hex(0x3a86ff)),
    };
    return Screen("startMenuCanvas", 10, std::move(menu));
}

WidgetNode Gameplay(const TextsData& texts, const TuningData& tuning) {
    Nodes stars;
    for (int i = 0; i < 3; ++i) {
        stars.push_back(
            WithSprite(Img(Indexed("stars", i), At(-130 + 130.f * static_cast<float>(i), 0, 110, 110), Color::White(),
                           {WithSprite(Img("Fill", Fill(8), tuning.starInactiveColor), "Star")}),
                       "StarFrame"));
    }
    Nodes hud = {
        // Left of the settings button, which shares the top-right corner on the start menu.
        Img("CoinPanel", At(-350, -90, 380, 100, kTopRight), kPanel,
            {WithSprite(Img("coinImage", At(-130, 0, 80, 80), Color::White()), "Coin"),
             Label("coinsText", At(40, 0, 240, 90), "0", 56, Color::White(), TextAnchor::MiddleLeft)}),
        // The level panel is the parent of the level number and carries the group that fades it.
        Faded(Group("LevelProgress", At(0, -210, 900, 90, kTop),
                    {Img("CurrentLevelBadge", At(-400, 0, 90, 90), kAccent),
                     Label("currentLevelText", At(-400, 0, 90, 90), "1", 48, Color::White()),
                     // One segment per client, filled in by the game as the ride goes on.
                     Row(Group("progressImageContainer", At(0, 0, 660, 40)), 8.f),
                     Img("NextLevelBadge", At(400, 0, 90, 90), Color::Hex(0x8d99ae)),
                     Label("nextLevelText", At(400, 0, 90, 90), "2", 48, Color::White())})),
        Img("timerPanel", At(0, -330, 420, 150, kTop), kPanel,
            {Label("timerText", At(0, 25, 400, 80), "00:00", 64, tuning.goodRideColor),
             Label("potentialMoneyText", At(0, -45, 400, 50), "$0", 40, tuning.goodRideColor)}),
        Group("messagePanel", At(0, 420, 1000, 420, kBottom),
              {Img("clientImage", At(-380, 0, 200, 200), Color::White(),
                   {Img("Frame", Fill(8), Color::Hex(0xf1faee),
                        {WithSprite(Img("Portrait", Fill(6), Color::White()), "")})}),
               Img("MessageBubble", At(110, 0, 700, 200), kCard,
                   {Label("messageText", Fill(20), "", 40, kDark, TextAnchor::MiddleLeft)}),
               // Where the bubble was: it rises by its own height to show the rating underneath.
               Group("StarRow", At(110, 0, 420, 120), {Group("StarHolder", Fill(), std::move(stars))})}),
        // The blower offer rests in the middle of the screen; at anchored x 0 it waits wholly past the right edge,
        // where the level start and the start button put it.
        Img("powerUpPanel", {kBottomRight, kBottomRight, {0.f, 0.5f}, {-890.f, 760.f}, {700.f, 140.f}}, kClear,
            {Btn("powerUpButton", At(-240, 0, 140, 140), "", kPurple,
                 {WithSprite(Img("BlowerIcon", Fill(24), Color::White()), "Blower")}),
             Img("powerUpMessagePanel", At(90, 0, 440, 110), kCard,
                 {Label("PowerUpText", Fill(10), "BLOW THE TRAFFIC AWAY!", 34, kDark)})}),
        Hidden(Label("brakeText", At(0, 300, 1000, 120), texts.Label("brakeTextLabel", "RELEASE TO BRAKE!"), 72,
                     Color::Hex(0xff3b3b))),
        Hidden(Img("revivePanel", Fill(), Color::Hex(0x000000, 0.55f),
                   {Btn("ReviveButton", At(0, 100, 420, 420), texts.Label("reviveLabel", "REVIVE"), kGreen,
                        {Filled(Img("reviveButtonFill", Fill(-20), Color::Hex(0xffffff, 0.6f))),
                         WithSprite(Img("VideoIcon", At(0, -110, 90, 70), Color::White()), "Video")}),
                    Btn("SkipReviveButton", At(0, -260, 380, 110), texts.Label("skipReviveLabel", "NO THANKS"),
                        Color::Hex(0x8d99ae))})),
    };
    return Screen("gameplayCanvas", 5, std::move(hud));
}

WidgetNode StartButtonScreen(const TextsData& texts) {
    // The start button sits on the start menu's canvas but above everything of it; its label is its first child.
    return Hidden(
        Btn("startButton", At(0, 560, 700, 180, kBottom), texts.Label("startButtonLabel", "HOLD TO DRIVE"), kAccent));
}

WidgetNode GameOver(const TextsData& texts) {
    return Screen("gameOverCanvas", 20,
                  {Img("gameOverPanel", Fill(), Color::Hex(0x14213d, 0.9f),
                       {Label("Title", At(0, 400, 1000, 160), texts.Label("gameOverTitle", "CRASHED!"), 110,
                              Color::Hex(0xff3b3b)),
                        Label("quoteText", At(0, 100, 900, 300), "", 52, Color::White()),
                        Btn("RestartButton", At(0, -300, 520, 160), texts.Label("restartLabel", "RESTART"), kAccent),
                        Hidden(Btn("skipLevelButton", At(0, -520, 520, 140),
                                   texts.Label("skipLevelLabel", "SKIP LEVEL"), kPurple))})});
}

WidgetNode LevelComplete(const TextsData& texts, const TuningData& tuning) {
    return Screen(
        "levelCompleteCanvas", 20,
        {Img("levelCompletePanel", Fill(), Color::Hex(0x14213d, 0.85f),
             {Label("Title", At(0, 600, 1000, 160), texts.Label("levelCompleteTitle", "LEVEL COMPLETE!"), 96, kAccent),
              Faded(Img("cashPanelLevelCompleteCanvasGroup", At(0, 330, 700, 200), kPanel,
                        {WithSprite(Img("coinImageLevelComplete", At(-250, 40, 90, 90), Color::White()), "Coin"),
                         Label("coinsTextLevelFinish", At(40, 40, 400, 100), "0", 72),
                         Label("coinsTextLevelComplete", At(40, -55, 400, 60), "0", 40, Color::Hex(0xc8ccd8))})),
              Faded(Group("rewardedButtonLevelCompleteCanvasGroup", At(0, 60, 600, 220),
                          {Btn("collectButtonImage", Fill(), "", tuning.color2x,
                               {Label("collectText", At(-60, 0, 360, 120), "0", 64),
                                Label("collectMultiplierText", At(200, 0, 160, 120), "2X", 64),
                                WithSprite(Img("VideoIcon", At(-240, 0, 70, 56), Color::White()), "Video")})})),
              Faded(Group("nextRewardLevelCompleteCanvasGroup", At(0, -260, 800, 260),
                          {Animated(Img("rewardAnimator", At(0, 60, 200, 200), Color::White(),
                                        {WithSprite(Img("Present", Fill(), Color::White()), "Gift")}),
                                    "RewardPresent"),
                           Bar("nextRewardProgressSlider", At(0, -80, 700, 40), kGreen),
                           Label("nextRewardProgressText", At(0, -130, 300, 60), "0%", 40)})),
              // The countdown to the next level, a disc that empties clockwise.
              WithSprite(Filled(Img("levelFinishedTimerFill", At(0, -520, 140, 140), Color::Hex(0xffffff, 0.5f))),
                         "TimerCircle"),
              Btn("continueButtonLevelComplete", At(0, -700, 520, 150), texts.Label("continueLabel", "CONTINUE"),
                  kGreen),
              Hidden(Img("moneyFXGift", At(0, 330, 700, 300), Color::Hex(0xffd23f, 0.4f)))})});
}

WidgetNode Consent(const TextsData& texts) {
    return Screen("consentCanvas", 50,
                  {Img("consentPanel", At(0, 0, 960, 1100), kCard,
                       {Label("Title", At(0, 420, 900, 120), texts.Label("consentTitle", "YOUR PRIVACY"), 64, kDark),
                        Label("Body", At(0, 120, 860, 420), texts.Label("consentBody", ""), 40, kDark),
                        Btn("acceptConsentButton", At(0, -260, 600, 150), texts.Label("acceptLabel", "ACCEPT"), kGreen),
                        Btn("DeclineConsentButton", At(0, -440, 600, 120), texts.Label("declineLabel", "NO, THANKS"),
                            Color::Hex(0x8d99ae))})});
}

WidgetNode Settings(const TextsData& texts) {
    auto row = [](const std::string& name, float y, const char* caption, const std::string& image,
                  const std::string& sprite) {
        Nodes children = {Label("Caption", At(-200, 0, 400, 100), caption, 44, kDark, TextAnchor::MiddleLeft),
                          Switch(name, At(260, 0, 200, 90))};
        if (!image.empty()) children.push_back(WithSprite(Img(image, At(-360, 0, 90, 90), kDark), sprite));
        return Group(name + "Row", At(0, y, 860, 120), std::move(children));
    };
    return Screen(
        "settingsCanvas", 40,
        {Img("Dim", Fill(), Color::Hex(0x000000, 0.5f)),
         Img("settingsPanel", {{0.05f, 0.25f}, {0.95f, 0.75f}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, kCard,
             {Label("Title", At(0, 380, 800, 120), texts.Label("settingsTitle", "SETTINGS"), 64, kDark),
              row("soundToggle", 220, "SOUND", "soundImage", "SoundOn"),
              row("vibrationToggle", 80, "VIBRATION", "vibrationImage", "VibrationOn"),
              row("gfxToggle", -60, "HIGH DETAIL", "", ""), row("analyticsConsentToggle", -200, "ANALYTICS", "", ""),
              row("adsConsentToggle", -340, "PERSONAL ADS", "", ""),
              Btn("CloseSettingsButton", At(380, 400, 100, 100), "X", Color::Hex(0xff3b3b))})});
}

WidgetNode PaintPanel(int layout, int buttons) {
    // Paint button i previews colour i; its child 0 marks the applied colour, child 1 the previewed one.
    Nodes paints;
    for (int i = 0; i < buttons; ++i) {
        float x = -330.f + 132.f * static_cast<float>(i % 6);
        float y = 70.f - 140.f * static_cast<float>(i / 6);
        paints.push_back(Btn("Paint" + std::to_string(i), At(x, y, 110, 110), "", Color::White(),
                             {Hidden(Img("Applied", Fill(-8), kGreen)), Hidden(Img("Preview", Fill(-14), kAccent))}));
    }
    return Img(Indexed("colorPanels", layout), At(0, 0, 860, 320), kCard,
               {Group(Indexed("colorButtonContainers", layout), Fill(), std::move(paints))});
}

WidgetNode BuyButton(int layout) {
    // Child 0 the price content, child 1 the video content (watch a video, or a notice naming the car to unlock
    // first in its first child's label).
    return Btn(Indexed("buyCarButtons", layout), At(-230, 0, 400, 140), "", kGreen,
               {Group("PriceContent", Fill(),
                      {Label("BuyLabel", At(-80, 0, 180, 100), "BUY", 44),
                       Label(Indexed("buyCarPriceTexts", layout), At(90, 0, 200, 100), "0", 44)}),
                Hidden(Group("VideoContent", Fill(),
                             {Group("WatchVideo", Fill(), {Label("WatchLabel", Fill(), "UNLOCK", 40)}),
                              Hidden(Group("Notice", Fill(), {Label("NoticeText", Fill(), "", 30)}))}))});
}

WidgetNode RandomButton(int layout) {
    return Btn(Indexed("buyRandomButtons", layout), At(230, 0, 400, 140), "", kPurple,
               {Group("RandomPrice", Fill(),
                      {Label("RandomLabel", At(-80, 0, 180, 100), "RANDOM", 36),
                       Label(Indexed("buyRandomCarPriceTexts", layout), At(90, 0, 200, 100), "0", 44)}),
                Hidden(Group("Drawing", Fill(), {Label("DrawingLabel", Fill(), "...", 44)}))});
}

WidgetNode Garage(const TextsData& texts, const TuningData& tuning) {
    Nodes backgrounds;
    for (int layout = 0; layout < 3; ++layout) {
        Nodes parts;
        if (layout == 0) {
            // The switch layout's background holds the car grid and the paint grid side by side.
            parts.push_back(
                Tagged(Group("SubPanels", Fill(), {Group("CarGrid", Fill()), Hidden(Group("PaintGrid", Fill()))}),
                       "subPanelsContainer"));
        }
        backgrounds.push_back(
            Hidden(Img("Background" + std::to_string(layout), Fill(), Color::Hex(0x14213d, 0.35f), std::move(parts))));
    }
    Nodes scrollers, actions;
    for (int layout = 0; layout < 3; ++layout) {
        WidgetNode scroller = Img(Indexed("categoryScrollers", layout),
                                  {{0, 0}, {1, 0}, {0.5f, 0.f}, {0, 260}, {0, 520}}, Color::Hex(0xffffff, 0.15f));
        scroller.kind = WidgetKind::PagedScroll;
        scroller.pageTemplate = "CarPanel";
        scroller.toggleTemplate = "PaginationToggle";
        scroller.raycastTarget = true;
        scrollers.push_back(scroller);
        actions.push_back(
            Group("Actions" + std::to_string(layout), At(0, 880, 1000, 160, kBottom),
                  {BuyButton(layout), RandomButton(layout),
                   Btn(Indexed("buySkinButtons", layout), At(-230, -170, 400, 130), "", kGreen,
                       {Label("PaintLabel", At(-80, 0, 180, 100), "PAINT", 40),
                        Label(Indexed("buyPaintPriceTexts", layout), At(90, 0, 200, 100),
                              std::to_string(tuning.shopPaintUnlockDirectCost), 44)}),
                   Btn(Indexed("watchAdSkinButtons", layout), At(230, -170, 400, 130), "FREE PAINT", kPurple)}));
        actions.push_back(Hidden(PaintPanel(layout, kMinPaintButtons())));
    }
    Nodes categoryButtons;
    for (int c = 0; c < 4; ++c) {
        categoryButtons.push_back(Btn("CategoryButton" + std::to_string(c),
                                      At(-390 + 260.f * static_cast<float>(c), 0, 240, 90), "",
                                      tuning.categoryButtonsColorOff, {Label("Name", Fill(), kCategoryNames[c], 30)}));
    }
    Nodes garage = {
        Group("backgroundsContainer", Fill(), std::move(backgrounds)),
        Group("Scrollers", Fill(), std::move(scrollers)),
        Group("ActionsContainer", Fill(), std::move(actions)),
        Tagged(Label("categoryText", At(0, -240, 800, 90, kTop), kCategoryNames[0], 60, Color::White()),
               "categoryText"),
        Label("currentCarName", At(0, -340, 900, 90, kTop), "", 56, kAccent),
        Img("ShopCoinPanel", At(-220, -90, 380, 100, kTopRight), kPanel,
            {WithSprite(Img("ShopCoin", At(-130, 0, 80, 80), Color::White()), "Coin"),
             Label("coinsTextShopPanel", At(40, 0, 240, 90), "0", 56, Color::White(), TextAnchor::MiddleLeft)}),
        Group("PerformancePanel", At(0, 1100, 800, 120, kBottom),
              {Label("PowerLabel", At(-300, 25, 200, 50), "POWER", 32),
               Bar("performanceSlider", At(100, 25, 500, 24),
                   tuning.performanceSliderColors.empty() ? kGreen : tuning.performanceSliderColors.back()),
               Label("BrakingLabel", At(-300, -35, 200, 50), "BRAKING", 32),
               Bar("brakingSlider", At(100, -35, 500, 24), kGreen)}),
        Group("categoryButtonsContainer", At(0, -440, 1060, 100, kTop), std::move(categoryButtons)),
        Tagged(Btn("SwitchButton", At(400, 1020, 160, 160, kBottom), "", kAccent,
                   {Label("SwitchLabel", At(0, -90, 200, 40), "PAINT JOBS", 26),
                    WithSprite(Img("switchButtonImage", Fill(20), Color::White()), "Spray")}),
               "switchButton"),
        Hidden(Btn("changeColorButton", At(-400, 1020, 160, 160, kBottom), "", kGreen)),
        Hidden(Btn("changeColorRewardedButton", At(-220, 1020, 160, 160, kBottom), "", kPurple)),
        Btn("closePanelButton", At(90, -90, 120, 120, kTopLeft), "<", Color::Hex(0x8d99ae)),
        Btn("testDriveButton", At(-400, 1200, 220, 100, kBottom), texts.Label("testDriveTitle", "TEST DRIVE"), kPurple,
            {Label("testDriveTimerShop", At(0, -70, 220, 40), "", 28)}),
        Label("unlockCarTimerShop", At(0, 1200, 300, 60, kBottom), "", 32),
        Label("timerUnlockAdText", At(0, 1260, 300, 60, kBottom), "", 32),
        Label("timerTestdriveShopText", At(-400, 1280, 300, 60, kBottom), "", 28),
        Hidden(
            Img("watchAnAdPanel", Fill(), Color::Hex(0x000000, 0.6f),
                {Img("WatchCard", At(0, 0, 860, 600), kCard,
                     {Label("Title", At(0, 200, 800, 100), texts.Label("notEnoughCash", "NOT ENOUGH CASH"), 56, kDark),
                      Btn("WatchVideoButton", At(0, -40, 600, 150), texts.Label("watchVideoLabel", "WATCH A VIDEO"),
                          kPurple, {Label("rewardedMoneyText", At(0, -110, 400, 60), "300", 40, kDark)}),
                      Btn("CloseWatchButton", At(380, 260, 90, 90), "X", Color::Hex(0xff3b3b))})})),
    };
    return Screen("carsCanvas", 30, std::move(garage));
}

WidgetNode ChallengeRow(int i) {
    const std::string p = Indexed("challengePanels", i) + ".";
    return Img(Indexed("challengePanels", i), At(0, 300 - 260.f * static_cast<float>(i), 960, 230), kCard,
               {Label(p + "challengeName", At(-120, 60, 640, 70), "", 40, kDark, TextAnchor::MiddleLeft),
                Label(p + "progressionText", At(-120, -60, 640, 50), "", 32, kDark, TextAnchor::MiddleLeft),
                Filled(Img(p + "fillTargetProgress", At(-120, 0, 640, 30), Color::Hex(0xdfe3ee))),
                Filled(Img(p + "fillCurrentProgress", At(-120, 0, 640, 30), kGreen)),
                Img(p + "buttonImage", At(340, 0, 220, 150), kAccent, {Label(p + "rewardText", Fill(), "", 40)}),
                Hidden(Img(p + "checkMark", At(340, 0, 120, 120), kGreen))});
}

WidgetNode DailyChallenges() {
    Nodes rows;
    for (int i = 0; i < 3; ++i) rows.push_back(ChallengeRow(i));
    return Screen("dailyChallengesCanvas", 35,
                  {Img("ChallengesPanel", Fill(), Color::Hex(0x14213d, 0.92f),
                       {Label("Title", At(0, -150, 1000, 120, kTop), "DAILY CHALLENGES", 64, kAccent),
                        Label("challengeTimer", At(0, -250, 600, 60, kTop), "", 40),
                        Group("challengePanelsContainer", At(0, 100, 1000, 900), std::move(rows)),
                        Img("bonusPanel", At(0, -520, 960, 200), kPanel,
                            {Switch("challengeToggle", At(-380, 0, 90, 90)),
                             Label("challengeCompleteText", At(0, 0, 500, 100), "", 40),
                             Img("challengeCompleteButtonImage", At(330, 0, 240, 140), kAccent)}),
                        Btn("resetChallengesButton", At(0, -750, 500, 120), "NEW CHALLENGES", kPurple),
                        Btn("CloseChallengesButton", At(90, -90, 120, 120, kTopLeft), "<", Color::Hex(0x8d99ae))})});
}

WidgetNode CardPanel(const std::string& canvas, const std::string& prefix, int sorting, Nodes extra) {
    Nodes children = {Group(prefix + "PointLeft", At(-700, 0, 10, 10)),
                      Group(prefix + "PointRight", At(700, 0, 10, 10)),
                      Group(prefix + "PointCenter", At(0, 0, 10, 10))};
    for (auto& e : extra) children.push_back(std::move(e));
    return Screen(canvas, sorting, {Img(canvas + "Dim", Fill(), Color::Hex(0x000000, 0.6f), std::move(children))});
}

}  // namespace

WidgetNode GameInterfaceLayout(const TextsData& texts, const TuningData& tuning) {
    WidgetNode menu = StartMenu(tuning);
    menu.children.push_back(StartButtonScreen(texts));
    WidgetNode root = Group("Interface", Fill());
    root.children = {
        menu,
        Gameplay(texts, tuning),
        GameOver(texts),
        LevelComplete(texts, tuning),
        Screen("tutorialCanvas", 15,
               {Hidden(Img("tutorialImage", At(0, -200, 700, 260), Color::Hex(0x000000, 0.4f),
                           {WithSprite(Img("Hand", At(0, 40, 120, 120), Color::White()), "Hand"),
                            Label("Hint", At(0, -80, 680, 80), texts.Label("tutorialImageLabel", "HOLD TO ACCELERATE"),
                                  44)}))}),
        Garage(texts, tuning),
        Screen("testDriveCanvas", 30,
               {Img("TestDrivePanel", Fill(), Color::Hex(0x14213d, 0.3f),
                    {Label("Title", At(0, -200, 1000, 120, kTop), texts.Label("testDriveTitle", "TEST DRIVE"), 72,
                           kAccent),
                     Label("testDriveTimer", At(0, -300, 600, 60, kTop), "", 40),
                     Btn("TryButton", At(0, 500, 600, 160, kBottom), "TRY IT", kPurple),
                     Btn("CloseTestDriveButton", At(90, -90, 120, 120, kTopLeft), "<", Color::Hex(0x8d99ae))})}),
        DailyChallenges(),
        Screen("tryOfferCanvas", 45,
               {Img("TryOfferPanel", At(0, 0, 900, 900), kCard,
                    {Label("Title", At(0, 320, 800, 120), "LIKED IT?", 64, kDark),
                     Btn("BuyTryButton", At(0, -150, 600, 150), "GET IT", kPurple),
                     Btn("CloseTryOfferButton", At(380, 380, 90, 90), "X", Color::Hex(0xff3b3b))})}),
        CardPanel("dealCanvas", "deal", 46,
                  {Animated(Img("cardAnimator", At(0, 100, 600, 800), kCard,
                                {Label("DealTitle", At(0, 320, 560, 100), "SPECIAL DEAL", 56, kDark),
                                 Btn("dealBuyButton", At(0, -300, 500, 140), "", kGreen,
                                     {Label("dealPriceText", Fill(), "0", 52)})}),
                            "DealCard"),
                   Btn("CloseDealButton", At(400, 600, 100, 100), "X", Color::Hex(0xff3b3b))}),
        CardPanel("giftCanvas", "gift", 47,
                  {WithSprite(Img("GiftBox", At(0, 100, 400, 400), Color::White()), "Gift"),
                   Btn("giftBackButton", At(0, -500, 500, 140), "CONTINUE", kGreen)}),
        CardPanel("rewardCanvas", "reward", 48, {Btn("rewardBackButton", At(0, -500, 500, 140), "CONTINUE", kGreen)}),
        Group(
            "DailyRewards", Fill(),
            {Screen(
                "dailyRewardsCanvas", 44,
                {Img("DailyRewardsPanel", Fill(), Color::Hex(0x14213d, 0.92f),
                     {Label("Title", At(0, -150, 1000, 120, kTop), texts.Label("dailyRewardsTitle", "DAILY REWARDS"),
                            64, kAccent),
                      Group("DaysContainer", At(0, 0, 1000, 1200)),
                      Btn("CloseDailyRewardsButton", At(90, -90, 120, 120, kTopLeft), "<", Color::Hex(0x8d99ae))})})}),
        Screen("iapCanvas", 42,
               {Img("StorePanel", Fill(), Color::Hex(0x14213d, 0.92f),
                    {Label("Title", At(0, -150, 1000, 120, kTop), "STORE", 64, kAccent),
                     Btn("CloseStoreButton", At(90, -90, 120, 120, kTopLeft), "<", Color::Hex(0x8d99ae))})}),
        Consent(texts),
        Settings(texts),
        LoadingScreen(texts),
    };
    return root;
}

int kMinPaintButtons() { return kMinPaints; }

const std::vector<std::string>& InterfaceFieldNames() {
    static const std::vector<std::string> names = {
        "startMenuCanvas",
        "gameplayCanvas",
        "carsCanvas",
        "dailyRewardsCanvas",
        "rewardCanvas",
        "dealCanvas",
        "giftCanvas",
        "gameOverCanvas",
        "levelCompleteCanvas",
        "consentCanvas",
        "settingsCanvas",
        "iapCanvas",
        "tutorialCanvas",
        "testDriveCanvas",
        "dailyChallengesCanvas",
        "tryOfferCanvas",
        "loadingCanvas",
        "gameOverPanel",
        "consentPanel",
        "settingsPanel",
        "revivePanel",
        "reviveButtonFill",
        "levelCompletePanel",
        "messagePanel",
        "startButton",
        "powerUpPanel",
        "powerUpMessagePanel",
        "tutorialImage",
        "timerPanel",
        "winCarButton",
        "levelPanel",
        "levelText",
        "powerUpButton",
        "carsButtonPanel",
        "tryButtonPanel",
        "dailyRewardButtonPanel",
        "iapButtonPanel",
        "settingsButton",
        "rateButtonPanel",
        "achievementsButtonPanel",
        "leaderboardButtonPanel",
        "shopButtonIcon",
        "shopButtonNotification",
        "alternativeCarButton",
        "progressionCanvasGroup",
        "progressionImages",
        "currentEnvironment",
        "nextEnvironment",
        "messageText",
        "clientImage",
        "stars",
        "rewardedMoneyText",
        "coinsTextShopPanel",
        "categoryScrollers",
        "testDriveTimerShop",
        "testDriveTimer",
        "unlockCarTimerShop",
        "timerUnlockAdText",
        "timerTestdriveShopText",
        "categoryText",
        "backgroundsContainer",
        "switchButtonImage",
        "categoryButtonsContainer",
        "currentCarName",
        "colorButtonContainers",
        "performanceSlider",
        "brakingSlider",
        "colorPanels",
        "changeColorButton",
        "changeColorRewardedButton",
        "buyCarButtons",
        "buyRandomButtons",
        "buySkinButtons",
        "watchAdSkinButtons",
        "watchAnAdPanel",
        "closePanelButton",
        "testDriveButton",
        "buyCarPriceTexts",
        "buyRandomCarPriceTexts",
        "buyPaintPriceTexts",
        "dealBuyButton",
        "dealPriceText",
        "dealPointLeft",
        "dealPointRight",
        "dealPointCenter",
        "giftPointLeft",
        "giftPointRight",
        "giftPointCenter",
        "giftBackButton",
        "cardAnimator",
        "rewardPointLeft",
        "rewardPointRight",
        "rewardPointCenter",
        "rewardBackButton",
        "rewardAnimator",
        "soundImage",
        "vibrationImage",
        "soundToggle",
        "vibrationToggle",
        "gfxToggle",
        "analyticsConsentToggle",
        "adsConsentToggle",
        "progressImageContainer",
        "currentLevelText",
        "nextLevelText",
        "collectButtonImage",
        "challengePanelsContainer",
        "challengePanels",
        "challengeTimer",
        "challengeToggle",
        "challengeCompleteText",
        "challengeCompleteButtonImage",
        "resetChallengesButton",
        "bonusPanel",
        "challengesButtonNotification",
        "coinsTextLevelFinish",
        "collectText",
        "collectMultiplierText",
        "levelFinishedTimerFill",
        "nextRewardLevelCompleteCanvasGroup",
        "rewardedButtonLevelCompleteCanvasGroup",
        "cashPanelLevelCompleteCanvasGroup",
        "moneyFXGift",
        "continueButtonLevelComplete",
        "coinImageLevelComplete",
        "coinsTextLevelComplete",
        "nextRewardProgressText",
        "nextRewardProgressSlider",
        "quoteText",
        "skipLevelButton",
        "coinImage",
        "coinsText",
        "timerText",
        "potentialMoneyText",
        "acceptConsentButton",
        "brakeText",
        "levelName",
        "levelButtonsContainer",
        "speedLevelText",
        "speedPriceText",
        "speedButtonTransform",
        "speedSlider",
        "brakeLevelText",
        "brakePriceText",
        "brakeButtonTransform",
        "brakeSlider",
        "accelerationLevelText",
        "accelerationPriceText",
        "accelerationButtonTransform",
        "accelerationSlider",
    };
    return names;
}

void RegisterInterfaceSprites(const TextsData& texts) {
    using Platform::Sprite;
    for (std::size_t i = 0; i < texts.environments.size(); ++i) {
        Sprite::Register("Environment" + std::to_string(i), {256, 256}, Color::White(),
                         "environment:" + texts.environments[i]);
    }
    const std::pair<const char*, Color> sprites[] = {
        {"Coin", Color::White()},  // the drawn coin is gold already
        {"Star", Color::White()},
        {"StarFrame", Color::Hex(0x5c6175)},
        {"Video", Color::White()},
        {"Gift", Color::Hex(0xe63946)},
        {"Blower", Color::White()},
        {"Settings", Color::White()},
        {"SoundOn", Color::White()},
        {"SoundOff", Color::Hex(0x8d99ae)},
        {"VibrationOn", Color::White()},
        {"VibrationOff", Color::Hex(0x8d99ae)},
        {"Spray", Color::White()},
        {"Hand", Color::White()},
        {"Spinner", Color::White()},
        {"UpgradeSPEED", Color::White()},
        {"UpgradeBRAKE", Color::White()},
        {"UpgradePOWER", Color::White()},
        {"ProgressSegment", Color::White()},
        {"Padlock", Color::White()},
        {"ClientPortrait", Color::White()},
        {"Store", Color::White()},
        {"Calendar", Color::White()},
        {"Trophy", Color::White()},
        {"Podium", Color::White()},
        {"Missions", Color::White()},
        {"TimerCircle", Color::White()},
    };
    for (const auto& [name, color] : sprites) Sprite::Register(name, {128, 128}, color, std::string("icon:") + name);
}

}  // namespace Tavrix::Content
