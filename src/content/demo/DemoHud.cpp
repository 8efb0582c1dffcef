/*
 * Builds the game's screen overlay in one pass: a root canvas, then the banner, counters, gauge,
 * toggle, bar and hint, laid out from constants in a 1080 by 1920 space. Element makes and places
 * a rectangle, and AddImage or AddText then puts something visible on it. Pieces that change
 * during play are handed over as raw pointers in the town's fields, so those pointers are good
 * only while the canvas objects live. Control comes back through one route, the sound toggle's
 * listener, which calls the town.
 */
#include "content/demo/DemoHud.h"

#include <string>

#include "content/WidgetTree.h"
#include "content/demo/DemoTown.h"
#include "platform/core/Core.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"

namespace Tavrix::Content::Demo {

using namespace Platform;

namespace {

// Dark and 42% opaque, so white text reads on it while the town still shows through.
const Color kShade{0.08f, 0.12f, 0.2f, 0.42f};

// Anchors are fractions of the parent, with (0, 0) at its bottom left. Where two anchors meet,
// `size` is the plain size; where they are apart, it is added to the span between them. The
// title's 0.35 to 1 of a 210 high banner with size 0 is 136.5 high.
struct Place {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0.f};
    Vec2 size{100.f, 100.f};
};

// The new object must already carry a RectTransform, as the result is dereferenced unchecked. The
// position is set last because it is measured from the anchors and pivot.
RectTransform& Element(const std::string& name, SceneObject& parent, const Place& place) {
    SceneObject& o = CreateUIObject(name, &parent);
    auto& rect = *o.GetComponent<RectTransform>();
    rect.anchorMin = place.anchorMin;
    rect.anchorMax = place.anchorMax;
    rect.pivot = place.pivot;
    rect.sizeDelta = place.size;
    rect.SetAnchoredPosition(place.position);
    return rect;
}

// Fills the parent less `inset` on every side. The size is doubled and negative because it covers
// both sides: an inset of 8 gives -16.
Place Stretch(Vec2 inset = {0.f, 0.f}) { return {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, -inset * 2.f}; }

// Images let presses through unless asked otherwise, so decoration doesn't swallow a press meant
// for what lies behind.
Image& AddImage(RectTransform& rect, const SpritePtr& sprite, const Color& color, bool catchesPresses = false) {
    auto& image = rect.gameObject().AddComponent<Image>();
    image.sprite = sprite;
    image.color = color;
    image.raycastTarget = catchesPresses;
    return image;
}

// The call must be qualified, since this function hides the outer one of the same name. Note that
// colour and alignment swap places between the two.
Text& AddText(RectTransform& rect, const std::string& text, int size, const Color& color, TextAnchor alignment,
              FontStyle style = FontStyle::Normal) {
    Text& t = Content::AddText(rect.gameObject(), text, size, alignment, color);
    t.fontStyle = style;
    return t;
}

}  // namespace

// Fills the town's interface pointers, so it has to run before the town uses them. A second call
// would build a second canvas and point the town at that one.
void BuildHud(DemoTown& town) {
    // The sprites are white so that the colour of each Image alone decides the tint, which lets
    // one pill serve as both a dark backing and a green bar.
    SpritePtr panel = Sprite::Register("DemoPanel", {64.f, 64.f}, Color::White(), "panel");
    SpritePtr pill = Sprite::Register("DemoPill", {64.f, 64.f}, Color::White(), "pill");
    SpritePtr coin = Sprite::Register("DemoCoin", {128.f, 128.f}, Color::White(), "coin");
    SpritePtr ring = Sprite::Register("DemoRing", {128.f, 128.f}, Color::White(), "ring");

    SceneObject& canvasObject = CreateUIObject("DemoCanvas");
    auto& canvas = canvasObject.AddComponent<Canvas>();
    // At 0.5 width and height count equally in the scaling. On screens of another shape the canvas
    // is not exactly 1080 by 1920, which is why the pieces hang from edges and corners.
    canvas.referenceResolution = {1080.f, 1920.f};
    canvas.matchWidthOrHeight = 0.5f;

    // Title banner.
    RectTransform& banner =
        Element("TitleBanner", canvasObject, {{0.5f, 1.f}, {0.5f, 1.f}, {0.5f, 1.f}, {0.f, -44.f}, {700.f, 210.f}});
    AddImage(banner, panel, Color::Hex(0xFF7A59));
    RectTransform& titleRect =
        Element("Title", banner.gameObject(), {{0.f, 0.35f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, -6.f}, {0.f, 0.f}});
    town.title = &AddText(titleRect, "TAVRIX", 104, Color::White(), TextAnchor::MiddleCenter, FontStyle::Bold);
    RectTransform& subtitle =
        Element("Subtitle", banner.gameObject(), {{0.f, 0.f}, {1.f, 0.4f}, {0.5f, 0.5f}, {0.f, 14.f}, {0.f, 0.f}});
    AddText(subtitle, "toy town taxi", 42, Color::Hex(0xFFF1D6), TextAnchor::MiddleCenter);

    // Coins, top left.
    RectTransform& coins =
        Element("CoinCounter", canvasObject, {{0.f, 1.f}, {0.f, 1.f}, {0.f, 1.f}, {36.f, -290.f}, {290.f, 116.f}});
    AddImage(coins, pill, kShade);
    RectTransform& coinIcon =
        Element("CoinIcon", coins.gameObject(), {{0.f, 0.5f}, {0.f, 0.5f}, {0.5f, 0.5f}, {62.f, 0.f}, {96.f, 96.f}});
    AddImage(coinIcon, coin, Color::White());
    // The town is given the icon's transform here, not its image.
    town.coinIcon = &coinIcon.transform();
    // Leaves room for the icon: 290 - 150 = 140 wide with its centre at 145 + 62 = 207, so it runs
    // from 137 to 277, while the icon ends at 110.
    RectTransform& coinLabel =
        Element("CoinText", coins.gameObject(), {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {62.f, 0.f}, {-150.f, 0.f}});
    town.coinText = &AddText(coinLabel, "0", 68, Color::White(), TextAnchor::MiddleLeft, FontStyle::Bold);

    // Speed gauge, top right: a ring filled round with the speed.
    RectTransform& gauge =
        Element("SpeedGauge", canvasObject, {{1.f, 1.f}, {1.f, 1.f}, {1.f, 1.f}, {-36.f, -290.f}, {200.f, 200.f}});
    AddImage(gauge, ring, kShade);
    // Same ring sprite and same rectangle as the gauge behind it, so the filled part covers its
    // track exactly.
    RectTransform& fill = Element("SpeedFill", gauge.gameObject(), Stretch());
    Image& fillImage = AddImage(fill, ring, Color::Hex(0xFFD23F));
    fillImage.type = ImageType::Filled;
    fillImage.fillMethod = FillMethod::Radial360;
    fillImage.fillOrigin = 0;
    fillImage.fillClockwise = true;
    // Starts empty, matching the "0" of the speed text.
    fillImage.SetFillAmount(0.f);
    town.speedGauge = &fillImage;
    RectTransform& speedNumber =
        Element("SpeedText", gauge.gameObject(), {{0.f, 0.3f}, {1.f, 0.8f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}});
    town.speedText = &AddText(speedNumber, "0", 64, Color::White(), TextAnchor::MiddleCenter, FontStyle::Bold);
    RectTransform& unit =
        Element("SpeedUnit", gauge.gameObject(), {{0.f, 0.12f}, {1.f, 0.38f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}});
    AddText(unit, "km/h", 30, Color::Hex(0xE8F1FF), TextAnchor::MiddleCenter);

    // Sound on or off, under the gauge: a toggle with a tick.
    RectTransform& sound =
        Element("SoundToggle", canvasObject, {{1.f, 1.f}, {1.f, 1.f}, {1.f, 1.f}, {-36.f, -512.f}, {200.f, 76.f}});
    // The backing catches presses for the whole toggle; the box, tick and label above it let them
    // through.
    Image& soundBack = AddImage(sound, pill, kShade, true);
    RectTransform& box =
        Element("Box", sound.gameObject(), {{0.f, 0.5f}, {0.f, 0.5f}, {0.f, 0.5f}, {14.f, 0.f}, {50.f, 50.f}});
    AddImage(box, panel, Color{1.f, 1.f, 1.f, 0.9f});
    RectTransform& tick = Element("Tick", box.gameObject(), Stretch({4.f, 4.f}));
    Image& tickImage =
        AddImage(tick, Sprite::Register("DemoCheck", {128.f, 128.f}, Color::White(), "check"), Color::Hex(0x2FB26A));
    RectTransform& soundLabel =
        Element("Label", sound.gameObject(), {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {34.f, 0.f}, {-80.f, 0.f}});
    AddText(soundLabel, "Sound", 36, Color::White(), TextAnchor::MiddleCenter, FontStyle::Bold);
    auto& toggle = sound.gameObject().AddComponent<Toggle>();
    toggle.targetGraphic = &soundBack;
    toggle.graphic = &tickImage;
    // Shows the tick without notifying, and before the listener is added, so building the
    // interface does not run SetSound.
    toggle.SetIsOnWithoutNotify(true);
    toggle.onValueChanged.AddListener(&town, &DemoTown::SetSound);
    town.soundToggle = &toggle;

    // Lap progress along the bottom.
    RectTransform& bar =
        Element("LapProgress", canvasObject, {{0.5f, 0.f}, {0.5f, 0.f}, {0.5f, 0.f}, {0.f, 170.f}, {840.f, 58.f}});
    AddImage(bar, pill, kShade, true);
    // The inset keeps the green fill 8 inside the dark pill, an area of 824 by 42 for a full lap.
    RectTransform& fillArea = Element("FillArea", bar.gameObject(), Stretch({8.f, 8.f}));
    RectTransform& barFill = Element("Fill", fillArea.gameObject(), Stretch());
    AddImage(barFill, pill, Color::Hex(0x5BE38C));
    auto& slider = bar.gameObject().AddComponent<Slider>();
    slider.fillRect = &barFill;
    slider.SetValueWithoutNotify(0.f);
    // Comes after fillRect and the value are set, so the bar is drawn empty from the start.
    slider.UpdateVisuals();
    town.lapProgress = &slider;
    // The bar's top is at 170 + 58 = 228, which puts this label 8 above it.
    RectTransform& lapLabel =
        Element("LapText", canvasObject, {{0.5f, 0.f}, {0.5f, 0.f}, {0.5f, 0.f}, {0.f, 236.f}, {840.f, 64.f}});
    town.lapText = &AddText(lapLabel, "Lap 1", 46, Color::White(), TextAnchor::MiddleCenter, FontStyle::Bold);

    // A hint that breathes (its canvas group's alpha is tweened by the town).
    RectTransform& hint =
        Element("Hint", canvasObject, {{0.5f, 0.f}, {0.5f, 0.f}, {0.5f, 0.f}, {0.f, 70.f}, {1000.f, 70.f}});
    AddText(hint, "Hold anywhere to speed up", 44, Color::White(), TextAnchor::MiddleCenter);
    town.hint = &hint.gameObject().AddComponent<CanvasGroup>();
}

}  // namespace Tavrix::Content::Demo
