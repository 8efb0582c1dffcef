#include "content/ResourceBuilder.h"

#include "content/DailySystems.h"
#include "content/LowPolyMeshes.h"
#include "platform/core/Resources.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutGroup.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "rewards/CardController.h"
#include "scenery/SceneryComponents.h"
#include "ui/CarButtonController.h"

namespace Tavrix::Content {

using namespace Platform;

namespace {

ObjectTemplate& Template(const std::string& name) { return Resources::Store().CreateTemplate(name); }

// A UI element template: a root with a RectTransform (CreateUIObject under a template root gives children one).
SceneObject& UiRoot(ObjectTemplate& t, Vec2 size) {
    SceneObject& root = t.root();
    auto& rt = root.GetOrAddComponent<RectTransform>();
    rt.sizeDelta = size;
    return root;
}

SceneObject& UiChild(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size) {
    SceneObject& o = CreateUIObject(name, &parent);
    auto& rt = *o.GetComponent<RectTransform>();
    rt.sizeDelta = size;
    rt.SetAnchoredPosition(position);
    return o;
}

Image& UiImage(SceneObject& o, Color color, const std::string& sprite = {}) {
    auto& image = o.AddComponent<Image>();
    image.color = color;
    if (!sprite.empty()) image.SetSprite(sprite);
    image.raycastTarget = false;
    return image;
}

Text& UiText(SceneObject& o, const std::string& text, int size, Color color = Color::White()) {
    auto& label = o.AddComponent<Text>();
    label.text = text;
    label.fontSize = size;
    label.alignment = TextAnchor::MiddleCenter;
    label.color = color;
    label.raycastTarget = false;
    return label;
}

void BuildCarButton(const std::string& name, bool forTestdrive) {
    // Children the garage relies on: the badge area is the parent of the day badge; the videos badge shows its
    // count in its second child. The parts stretch with the button, so a page's grid may size it.
    ObjectTemplate& t = Template(name);
    SceneObject& root = UiRoot(t, {220, 160});
    auto& frame = UiImage(root, Color::Hex(0xffffff, 0.95f));
    frame.raycastTarget = true;
    auto& button = root.AddComponent<Button>();
    auto& controller = root.AddComponent<CarButtonController>();
    controller.forTestdrive = forTestdrive;
    auto stretch = [](SceneObject& o, Vec2 min, Vec2 max) {
        auto& rt = *o.GetComponent<RectTransform>();
        rt.anchorMin = min;
        rt.anchorMax = max;
        rt.sizeDelta = {0, 0};
        rt.SetAnchoredPosition({0, 0});
        return &o;
    };
    SceneObject& lockedFrame =
        *stretch(UiChild(root, "HighlightLocked", {0, 0}, {0, 0}), {-0.04f, -0.05f}, {1.04f, 1.05f});
    controller.highlightLocked = &UiImage(lockedFrame, Color::Hex(0xff3b3b, 0.85f));
    lockedFrame.SetActive(false);
    SceneObject& ownedFrame =
        *stretch(UiChild(root, "HighlightUnlocked", {0, 0}, {0, 0}), {-0.04f, -0.05f}, {1.04f, 1.05f});
    controller.highlightUnlocked = &UiImage(ownedFrame, Color::Hex(0x2ec27e, 0.85f));
    ownedFrame.SetActive(false);
    SceneObject& plate = *stretch(UiChild(root, "Plate", {0, 0}, {0, 0}), {0.f, 0.f}, {1.f, 1.f});
    UiImage(plate, Color::Hex(0xffffff, 0.95f));
    SceneObject& car = *stretch(UiChild(root, "CarImage", {0, 0}, {0, 0}), {0.06f, 0.22f}, {0.94f, 0.94f});
    controller.carImage = &UiImage(car, Color::White(), "Car0");
    // The badge area covers the button: the reserved-car notes run across its top, the videos left across its
    // foot.
    SceneObject& badges = *stretch(UiChild(root, "Badges", {0, 0}, {0, 0}), {0.f, 0.f}, {1.f, 1.f});
    auto strip = [&](const char* stripName, Vec2 min, Vec2 max) -> SceneObject& {
        SceneObject& o = *stretch(UiChild(badges, stripName, {0, 0}, {0, 0}), min, max);
        UiImage(o, Color::Hex(0x2b2d42, 0.85f));
        o.SetActive(false);
        return o;
    };
    SceneObject& level = strip("UnlockLevel", {0.f, 0.72f}, {1.f, 1.f});
    UiText(*stretch(UiChild(level, "Text", {0, 0}, {0, 0}), {0.f, 0.f}, {1.f, 1.f}), "UNLOCK AT LEVEL", 14,
           Color::Hex(0xffd23f));
    controller.unlockLevelGO = &level;
    SceneObject& day = strip("UnlockDay", {0.f, 0.72f}, {1.f, 1.f});
    UiText(*stretch(UiChild(day, "Text", {0, 0}, {0, 0}), {0.f, 0.f}, {1.f, 1.f}), "UNLOCK IN 1 DAY", 14,
           Color::Hex(0xffd23f));
    controller.unlockDayGO = &day;
    SceneObject& ads = strip("UnlockAds", {0.f, 0.f}, {1.f, 0.28f});
    UiImage(*stretch(UiChild(ads, "Video", {0, 0}, {0, 0}), {0.2f, 0.1f}, {0.45f, 0.9f}), Color::White(), "Video");
    UiText(*stretch(UiChild(ads, "Count", {0, 0}, {0, 0}), {0.45f, 0.f}, {0.85f, 1.f}), "X1", 20, Color::White());
    controller.unlockAdsGO = &ads;
    badges.SetActive(false);
    SceneObject& lock = *stretch(UiChild(root, "LockIcon", {0, 0}, {0, 0}), {0.7f, 0.6f}, {0.96f, 0.96f});
    UiImage(lock, Color::Hex(0x2b2d42), "Padlock");
    controller.lockIcon = &lock;
    button.onClick.AddListener(&controller, &CarButtonController::ButtonSound);
    button.onClick.AddListener(&controller, &CarButtonController::ChangeCarButton);
}

}  // namespace

void BuildNamedResources(ContentAssets& assets) {
    {
        ObjectTemplate& t = Template("FinnishLine");
        auto& r = t.root().AddComponent<MeshRenderer>();
        r.mesh = FinishLineMesh(12.f);
        r.SetMaterial(assets.white);
    }
    {
        ObjectTemplate& t = Template("Confetti");
        t.root().transform().SetLocalRotation(AngleAxis(-90.f, kRight));
        assets.ApplyParticles(t.root().AddComponent<ParticleEffect>(), "Confetti");
    }
    {
        ObjectTemplate& t = Template("ConfettiScreen");
        assets.ApplyParticles(t.root().AddComponent<ParticleEffect>(), "ConfettiScreen");
    }
    {
        ObjectTemplate& t = Template("BlowerParticle");
        // The blast is placed pitched down by 90° (about the car's own yaw); its gust is turned back up on a child
        // so that it blows ahead of the car, along the road, and not into the ground under it.
        SceneObject& gust = t.root().AddChild("Gust");
        gust.transform().SetLocalRotation(glm::inverse(Euler(90.f, 0.f, 0.f)));
        assets.ApplyParticles(gust.AddComponent<ParticleEffect>(), "BlowerParticle");
    }
    {
        ObjectTemplate& t = Template("ParticleBang");
        auto& sparks = t.root().AddComponent<ParticleEffect>();
        assets.ApplyParticles(sparks, "ParticleBang");
        sparks.destroyObjectWhenDone = true;
        assets.ApplyParticles(t.root().AddChild("Smoke").AddComponent<ParticleEffect>(), "ParticleBangSmoke");
    }
    {
        ObjectTemplate& t = Template("ParticlePow");
        auto& sparks = t.root().AddComponent<ParticleEffect>();
        assets.ApplyParticles(sparks, "ParticlePow");
        sparks.destroyObjectWhenDone = true;
        // Over the car's roof, turned to the camera, so the car in front of it never hides it.
        SceneObject& pow = t.root().AddChild("Pow");
        pow.transform().SetLocalPosition({0.f, 1.4f, 0.f});
        auto& sign = pow.AddComponent<SpriteRenderer>();
        sign.sprite = "pow";
        sign.size = {2.4f, 2.4f};
        sign.flipX = true;  // the billboard turns its forward to the camera, so the sprite is seen from behind
        sign.SetMaterial(assets.decal);
        pow.AddComponent<LookAtCamera>();
    }
    {
        ObjectTemplate& t = Template("ScareSign");
        t.root().transform().SetLocalPosition({0.f, 2.3f, 0.f});
        auto& sign = t.root().AddComponent<SpriteRenderer>();
        sign.sprite = "exclamation";
        sign.size = {1.f, 1.f};
        sign.color = Color::Hex(0xffd23f);
        sign.SetMaterial(assets.decal);
    }
    {
        ObjectTemplate& t = Template("ShieldPurple");
        auto& r = t.root().AddChild("Dome").AddComponent<MeshRenderer>();
        r.mesh = ShieldMesh(3.2f, Color::White());
        r.SetMaterial(assets.shield);
        assets.ApplyParticles(t.root().AddComponent<ParticleEffect>(), "ShieldPurple");
    }
    {
        // The garage's turning view: far above the town, behind and above the turntable.
        ObjectTemplate& t = Template("CameraGarage");
        auto& vc = t.root().AddComponent<VirtualCamera>();
        vc.priority = 0;
        // Far enough back that the car on show fits the band above the garage's buttons.
        vc.body.followOffset = {0.f, 3.5f, -14.f};
        vc.body.bindingMode = CameraBinding::World;
        vc.aim.aimOffset = {0.f, -0.6f, 0.f};
        vc.orbital.enabled = true;
        vc.fieldOfView = 45.f;
    }
    {
        ObjectTemplate& t = Template("CarCamera");
        auto& vc = t.root().AddComponent<VirtualCamera>();
        vc.priority = 9;
        vc.body.followOffset = {4.5f, 3.2f, -8.f};
        vc.aim.aimOffset = {0.f, 0.8f, 1.f};
        vc.fieldOfView = 55.f;
    }
    {
        ObjectTemplate& t = Template("TutorialCamera");
        auto& vc = t.root().AddComponent<VirtualCamera>();
        vc.priority = 0;
        vc.body.followOffset = {-6.f, 9.f, -6.f};
        vc.aim.aimOffset = {0.f, 0.f, 4.f};
        vc.fieldOfView = 55.f;
    }
    {
        ObjectTemplate& t = Template("CoinImage");
        SceneObject& root = UiRoot(t, {72, 72});
        UiImage(root, Color::White(), "Coin");
    }
    {
        // One segment of the level's progress bar; the game colours the image of its first child.
        ObjectTemplate& t = Template("ProgressSegment");
        SceneObject& root = UiRoot(t, {70, 30});
        UiImage(root, Color::Hex(0x2b2d42, 0.6f));
        auto& fill = UiImage(UiChild(root, "Fill", {0, 0}, {62, 22}), Color::White(), "ProgressSegment");
        fill.type = ImageType::Filled;
        fill.fillMethod = FillMethod::Horizontal;
        fill.SetFillAmount(0.f);  // a segment fills as its ride goes; one not yet started is empty
    }
    {
        // A reward card: a car or a stack of cash, its name or the amount, and a deal's discount badge. The card's
        // dressing relies on the order of the first child's children: picture anchor, label, badge (its text first).
        ObjectTemplate& t = Template("Card");
        SceneObject& root = UiRoot(t, {420, 560});
        UiImage(root, Color::White());
        SceneObject& content = UiChild(root, "Content", {0, 0}, {420, 560});
        UiChild(content, "SpawnPoint", {0, 70}, {360, 240});
        UiText(UiChild(content, "Title", {0, -150}, {400, 80}), "", 44, Color::Hex(0x2b2d42));
        SceneObject& badge = UiChild(content, "DiscountBadge", {130, 225}, {150, 84});
        UiImage(badge, Color::Hex(0xe63946));
        UiText(UiChild(badge, "DiscountText", {0, 0}, {150, 84}), "", 44, Color::White());
        badge.SetActive(false);
        root.AddComponent<CardController>();
    }
    BuildCarButton("CarButton", false);
    BuildCarButton("CarButtonTestdrive", true);
    BuildDailyRewardEntryTemplate();
    {
        // A page of the garage: its first child holds the car buttons in a grid.
        ObjectTemplate& t = Template("CarPanel");
        SceneObject& root = UiRoot(t, {1080, 520});
        SceneObject& grid = UiChild(root, "Grid", {0, 0}, {1040, 500});
        auto& layout = grid.AddComponent<GridLayoutGroup>();
        layout.cellSize = {220, 160};
        layout.spacing = {24, 24};
        layout.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        layout.constraintCount = 4;
        layout.childAlignment = TextAnchor::UpperCenter;
    }
    {
        ObjectTemplate& t = Template("PaginationToggle");
        SceneObject& root = UiRoot(t, {28, 28});
        UiImage(root, Color::Hex(0xffffff, 0.5f)).raycastTarget = true;
        auto& toggle = root.AddComponent<Toggle>();
        auto& dot = UiImage(UiChild(root, "Dot", {0, 0}, {20, 20}), Color::Hex(0xffb703));
        toggle.graphic = &dot;
    }
}

}  // namespace Tavrix::Content
