#include "content/SceneBuilder.h"

#include <cmath>
#include <random>
#include <type_traits>

#include "challenges/DailyChallengesController.h"
#include "content/DailySystems.h"
#include "content/GameInterface.h"
#include "content/InterfaceButtons.h"
#include "content/LevelBuilder.h"
#include "content/LowPolyMeshes.h"
#include "content/PhysicsParts.h"
#include "content/WidgetTree.h"
#include "game/GameController.h"
#include "game/LoadGame.h"
#include "game/LoadingController.h"
#include "persistence/RemoteConfigLoader.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/Light.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "rewards/DealController.h"
#include "rewards/GetReward.h"
#include "rewards/RewardController.h"
#include "scenery/SceneryComponents.h"
#include "scenery/WeatherController.h"
#include "testdrive/TestdriveController.h"
#include "ui/ShopController.h"
#include "ui/UIAnimations.h"
#include "ui/UIManager.h"
#include "ui/UpgradesController.h"

namespace Tavrix::Content {

using namespace Platform;

namespace {

struct SceneLook {
    const char* name;
    Color ground;
    Color sky;
    std::uint32_t seed;
};

const SceneLook kSceneLooks[3] = {
    {"Loading", Color::Hex(0x14213d), Color::Hex(0x14213d), 1},
    {"Town", Color::Hex(0x8bc34a), Color::Hex(0x8cc8f0), 11},
    {"Harbor", Color::Hex(0xd7c49e), Color::Hex(0x9fd3f5), 23},
};

}  // namespace

// Blocks of the town in the gaps between every level's road, so whichever level is played, the houses stand clear
// of its road: the scene goes by the level's place in the play order, and a remote order may put any level in
// either scene. Made once, in a few meshes so distant parts drop out of view.
std::vector<std::shared_ptr<Mesh>> TownMeshes(const SceneContent& content, int sceneIndex) {
    constexpr float kCell = 56.f;
    constexpr float kClearance = 45.f;  // from any road's centre line to a block's centre
    float reach = 200.f;
    std::vector<RouteGeometry> roads;
    for (const auto& level : content.catalog->levels) {
        roads.push_back(level.route());
        // The town spreads as far as its own block's roads; another block's road beyond that runs through open land.
        if (GameSceneForLevel(level.number) != sceneIndex) continue;
        for (const Vec2& p : level.waypoints) reach = std::max(reach, std::max(std::fabs(p.x), std::fabs(p.y)));
    }
    reach += 120.f;
    const int cells = static_cast<int>(std::ceil(2 * reach / kCell)) + 1;
    // Cells near any road stay empty; the roads are sampled onto the grid rather than measured from every cell.
    std::vector<char> blocked(static_cast<std::size_t>(cells * cells), 0);
    const int spread = static_cast<int>(std::ceil((kClearance + kCell) / kCell));
    for (const auto& road : roads) {
        for (const Vec3& p : road.Sample(kCell / 4)) {
            const int cx = static_cast<int>(std::floor((p.x + reach) / kCell + 0.5f));
            const int cz = static_cast<int>(std::floor((p.z + reach) / kCell + 0.5f));
            for (int dx = -spread; dx <= spread; ++dx) {
                for (int dz = -spread; dz <= spread; ++dz) {
                    const int x = cx + dx, z = cz + dz;
                    if (x < 0 || z < 0 || x >= cells || z >= cells) continue;
                    const Vec2 centre{-reach + kCell * static_cast<float>(x), -reach + kCell * static_cast<float>(z)};
                    if (glm::length(centre - Vec2{p.x, p.z}) < kClearance + kCell * 0.5f) {
                        blocked[static_cast<std::size_t>(x * cells + z)] = 1;
                    }
                }
            }
        }
    }

    // Small enough that what lies behind the camera or off to a side is not drawn; every mesh more costs the level
    // memory while it is played.
    const int chunksPerSide = 6;
    std::vector<std::unique_ptr<Mesh>> chunks(chunksPerSide * chunksPerSide);
    for (auto& c : chunks) c = std::make_unique<Mesh>();
    std::mt19937 rng(kSceneLooks[sceneIndex].seed);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    const bool harbor = sceneIndex == 2;
    std::vector<std::shared_ptr<Mesh>> blocks;
    for (int i = 0; i < 12; ++i) {
        const float w = uniform(12.f, 24.f), d = uniform(12.f, 24.f);
        const int floors = harbor ? 1 + i % 2 : 2 + i % 5;
        const Color wall =
            harbor ? Color::Hex(i % 2 ? 0x1e88e5u : 0xe53935u) : Color::Hex(i % 2 ? 0xffe0b2u : 0xcfd8dcu);
        blocks.push_back(HouseMesh(w, d, 3.4f * static_cast<float>(floors), wall, Color::Hex(0x546e7a), floors));
    }
    for (int x = 0; x < cells; ++x) {
        for (int z = 0; z < cells; ++z) {
            // Some plots stay open (parks, yards), which also keeps the town light to draw.
            if (blocked[static_cast<std::size_t>(x * cells + z)] || rng() % 10 < 3) continue;
            const Vec3 at{-reach + kCell * static_cast<float>(x) + uniform(-5.f, 5.f), 0.f,
                          -reach + kCell * static_cast<float>(z) + uniform(-5.f, 5.f)};
            const Mesh& block = *blocks[rng() % blocks.size()];
            const int chunk = std::min(chunksPerSide - 1, x * chunksPerSide / cells) * chunksPerSide +
                              std::min(chunksPerSide - 1, z * chunksPerSide / cells);
            Mesh& out = *chunks[static_cast<std::size_t>(chunk)];
            const Mat4 m =
                glm::translate(Mat4{1.f}, at) * glm::mat4_cast(AngleAxis(90.f * static_cast<float>(rng() % 4), kUp));
            const auto base = static_cast<std::uint32_t>(out.vertices.size());
            for (Vertex v : block.vertices) {
                v.position = Vec3(m * Vec4(v.position, 1.f));
                v.normal = glm::mat3(m) * v.normal;
                out.vertices.push_back(v);
            }
            for (std::uint32_t i : block.indices) out.indices.push_back(base + i);
        }
    }
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (auto& c : chunks) {
        if (c->indices.empty()) continue;
        c->name = std::string(kSceneLooks[sceneIndex].name) + " town";
        c->vertices.shrink_to_fit();
        c->indices.shrink_to_fit();
        c->RecalculateBounds();
        meshes.emplace_back(std::move(c));
    }
    return meshes;
}

namespace {

SceneObject& BuildMainCamera(Scene& scene) {
    SceneObject& o = scene.CreateObject("Camera");
    o.tag = "MainCamera";
    o.transform().SetLocalPosition({0.f, 10.f, -12.f});
    auto& camera = o.AddComponent<Camera>();
    camera.fieldOfView = 60.f;
    // Upright on a phone the road and both rows of house fronts still fit across the screen.
    camera.minHorizontalFieldOfView = 54.f;
    camera.farClipPlane = 900.f;
    o.AddComponent<CameraBrain>();
    // The main chase camera: the car points it at its look-ahead object.
    auto& chase = o.AddComponent<VirtualCamera>();
    chase.priority = 10;
    chase.fieldOfView = 68.f;
    chase.body.followOffset = {0.f, 11.f, -9.5f};
    return o;
}

void BuildWorld(Scene& scene, int sceneIndex, const SceneContent& content,
                const std::vector<std::shared_ptr<Mesh>>& town) {
    const SceneLook& look = kSceneLooks[sceneIndex];
    SceneObject& camera = BuildMainCamera(scene);

    SceneObject& sun = scene.CreateObject("Sun");
    sun.transform().SetLocalRotation(Euler(50.f, -30.f, 0.f));
    auto& light = sun.AddComponent<Light>();
    light.type = LightType::Directional;
    light.color = Color::Hex(0xfff4e0);
    light.intensity = 1.1f;
    sun.AddComponent<ToonLight>();

    // The ground under everything; the levels carry the solid ground their cars drive and fall on.
    SceneObject& ground = scene.CreateObject("Ground");
    ground.transform().SetLocalPosition({0.f, -0.05f, 0.f});
    auto& groundRenderer = ground.AddComponent<MeshRenderer>();
    groundRenderer.mesh = Meshes::Plane(5000.f, 5000.f, Color::White());
    groundRenderer.SetMaterial(content.assets->Toon(look.ground));
    if (sceneIndex == 2) {
        SceneObject& sea = scene.CreateObject("Sea");
        sea.transform().SetLocalPosition({0.f, -0.02f, -2600.f});
        auto& seaRenderer = sea.AddComponent<MeshRenderer>();
        seaRenderer.mesh = Meshes::Plane(6000.f, 1800.f, Color::White());
        seaRenderer.SetMaterial(content.assets->water);
        camera.AddComponent<WaterDepthCamera>();
    }

    SceneObject& townRoot = scene.CreateObject("Town");
    for (std::size_t i = 0; i < town.size(); ++i) {
        auto& r = townRoot.AddChild("Block" + std::to_string(i)).AddComponent<MeshRenderer>();
        r.mesh = town[i];
        r.SetMaterial(content.assets->white);
    }

    SceneObject& weather = scene.CreateObject("Weather");
    auto& selector = weather.AddComponent<WeatherController>();
    for (const char* name : {"SunnySettings", "RainySettings"}) {
        selector.weatherSettings.push_back(std::make_shared<const ScriptableWeather>(ScriptableWeather{name}));
    }
}

// The garage far above the town: a turntable under the car on show, and two sets of scenery (old and new).
SceneObject& BuildGarage(SceneObject& parent, const SceneContent& content) {
    SceneObject& garage = parent.AddChild("garagesContainer");
    garage.transform().SetLocalPosition({0.f, 500.f, 0.f});
    for (int variant = 0; variant < 2; ++variant) {
        SceneObject& set = garage.AddChild(variant == 0 ? "OldGarage" : "NewGarage");
        MeshBuilder b(variant == 0 ? "Old garage" : "New garage");
        const Color floor = variant == 0 ? Color::Hex(0x8d6e63) : Color::Hex(0x37474f);
        const Color wall = variant == 0 ? Color::Hex(0xbcaaa4) : Color::Hex(0x263238);
        // The turntable's top is one unit up, where the display models stand.
        // The room is wide enough for the camera circling the car.
        b.AddBox({0.f, 0.75f, 0.f}, {48.f, 0.5f, 48.f}, floor);
        b.AddCylinder({0.f, 1.05f, 0.f}, 3.6f, 0.1f, 32, variant == 0 ? Color::Hex(0xd7ccc8) : Color::Hex(0x00e5ff));
        for (float side : {-1.f, 1.f}) {
            b.AddBox({0.f, 8.f, 20.f * side}, {48.f, 14.f, 0.5f}, wall);
            b.AddBox({20.f * side, 8.f, 0.f}, {0.5f, 14.f, 48.f}, wall);
        }
        auto& r = set.AddComponent<MeshRenderer>();
        r.mesh = b.Build();
        r.SetMaterial(content.assets->white);
        if (variant == 1) set.SetActive(false);
    }
    // What the garage camera turns around, and the anchors of the shop's and the test drive's display models.
    garage.AddChild("GarageTarget");
    garage.AddChild("GarageShopTarget");
    garage.AddChild("GarageTestdriveTarget").SetActive(false);
    return garage;
}

// The loading panel's "Spinner" turns while the panel shows: a turn every two seconds, clockwise.
void AddLoadingSpinner(SceneObject& panel) {
    Transform* spinner = panel.transform().Find("Spinner");
    if (!spinner) return;
    auto& spin = spinner->gameObject().AddComponent<UIAnimations>();
    spin.rotateClockwise = true;
    spin.rotateSpeed = 50;
}

// The deal and gift panels: which cards they show (GetReward), the deal's purchase (DealController) and their
// buttons.
void WireRewardPanels(UIManager& manager) {
    auto onClick = [](const Ref<Button>& button, auto* target, auto method) {
        if (Button* b = button.Get()) b->onClick.AddListener(target, method);
    };
    if (SceneObject* panel = manager.dealCanvas.Get()) {
        panel->AddComponent<GetReward>().isDeal = true;
        auto& deal = panel->AddComponent<DealController>();
        deal.adPopup = manager.dealAdPopup;
        if (Button* buy = manager.dealBuyButton.Get()) deal.buyButton = &buy->gameObject();
        onClick(manager.dealBuyButton, &deal, &DealController::BuyDealButton);
        onClick(manager.dealVideoButton, &deal, &DealController::ShowAd);
        onClick(manager.closeDealButton, &deal, &DealController::CloseDealButton);
        onClick(manager.closeDealAdButton, &deal, &DealController::CloseDealButton);
    }
    if (SceneObject* panel = manager.giftCanvas.Get()) {
        panel->AddComponent<GetReward>().isGift = true;
        onClick(manager.giftBackButton, &manager, [](UIManager& m) { m.ClosePanelButton(m.giftCanvas.Get()); });
    }
}

void BuildControllerRoot(Scene& scene, const SceneContent& content) {
    SceneObject& root = scene.CreateObject("GameRoot");
    SceneObject& controllerObject = root.AddChild("GameController");
    auto& controller = controllerObject.AddComponent<GameController>();
    controllerObject.AddComponent<UpgradesController>();
    auto& challenges = controllerObject.AddComponent<DailyChallengesController>();
    auto& testdrive = controllerObject.AddComponent<TestdriveController>();
    controllerObject.AddComponent<RewardController>();
    ApplyControllerContent(controller, content);

    // The interface lives under the controller's root, so it survives scene loads with the controller that uses it.
    InterfaceBindings* bindings = nullptr;
    SceneObject& ui = BuildWidgets(content.catalog->interface.layout, &root, bindings);
    auto& manager = ui.AddComponent<UIManager>();
    SceneObject& garage = BuildGarage(root, content);
    bindings->Bind("garagesContainer", garage);
    controller.garageTarget = &*garage.transform().Find("GarageTarget");
    controller.garageShopTarget = &*garage.transform().Find("GarageShopTarget");
    controller.garageTestdriveTarget = &*garage.transform().Find("GarageTestdriveTarget");
    if (SceneObject* shop = bindings->Object("carsCanvas")) shop->AddComponent<ShopController>();
    BindInterfaceManager(manager, *bindings, content);
    WireInterfaceButtons(manager, ui);
    BindDailySystems(testdrive, challenges, *bindings, content);
    controller.uIManager = &manager;

    // Cash stacks for the reward cards, one per value band, small to large: pictures of banknote bundles, kept
    // hidden under the interface and copied onto a card.
    SceneObject& stacks = CreateUIObject("MoneyDummies", &ui);
    stacks.SetActive(false);
    const int bundles[4] = {1, 2, 4, 6};
    controller.moneyDummies.clear();
    for (int i = 0; i < 4; ++i) {
        SceneObject& stack = CreateUIObject("Cash" + std::to_string(i), &stacks);
        stack.GetComponent<RectTransform>()->sizeDelta = {300.f, 220.f};
        for (int b = 0; b < bundles[i]; ++b) {
            // Bundles side by side in rows of three, each row a little higher and behind the one before.
            const float x = (static_cast<float>(b % 3) - 0.5f * static_cast<float>(std::min(bundles[i], 3) - 1)) * 90.f;
            const float y = -40.f + static_cast<float>(b / 3) * 50.f;
            SceneObject& bundle = CreateUIObject("Bundle", &stack);
            auto* rect = bundle.GetComponent<RectTransform>();
            rect->sizeDelta = {84.f, 120.f};
            rect->SetAnchoredPosition({x, y});
            auto& note = bundle.AddComponent<Image>();
            note.color = Color::Hex(0x2ec27e);
            note.raycastTarget = false;
            SceneObject& band = CreateUIObject("Band", &bundle);
            band.GetComponent<RectTransform>()->sizeDelta = {84.f, 22.f};
            auto& paper = band.AddComponent<Image>();
            paper.color = Color::Hex(0xf6f1d1);
            paper.raycastTarget = false;
        }
        controller.moneyDummies.emplace_back(&stack);
    }
    controller.rewardMoneyStacksMaximumValues = {500, 1500, 5000, 1000000};
    if (SceneObject* panel = bindings->Object("loadingPanel")) {
        panel->AddComponent<LoadingController>();
        AddLoadingSpinner(*panel);
    }
    WireRewardPanels(manager);
}

void BuildLoadingScene(Scene& scene, const SceneContent& content) {
    BuildMainCamera(scene);
    SceneObject& loader = scene.CreateObject("RemoteConfig");
    loader.AddComponent<RemoteConfigLoader>();

    WidgetNode canvas;
    canvas.name = "LoadingCanvas";
    canvas.kind = WidgetKind::Canvas;
    canvas.rect = Fill();
    canvas.sortingOrder = 100;
    WidgetNode backdrop;
    backdrop.name = "loadingPanel";
    backdrop.kind = WidgetKind::Image;
    backdrop.rect = Fill();
    backdrop.color = Color::Hex(0x14213d);
    // The tip is the panel's fourth child, where the loading panel looks for it.
    const char* titles[3] = {"Backdrop", "Title", "Spinner"};
    for (int i = 0; i < 3; ++i) {
        WidgetNode n;
        n.name = titles[i];
        n.kind = i == 1 ? WidgetKind::Text : WidgetKind::Image;
        n.rect = i == 0 ? Fill() : i == 1 ? At(0, 300, 900, 160) : At(0, 60, 140, 140);
        n.color = i == 0 ? Color::Hex(0x14213d) : Color::Hex(0xffb703);
        if (i == 2) n.sprite = "Spinner";
        n.text = content.catalog->texts.Label("loadingLabel", "LOADING");
        n.fontSize = 96;
        backdrop.children.push_back(n);
    }
    WidgetNode tip;
    tip.name = "Tip";
    tip.kind = WidgetKind::Text;
    tip.rect = At(0, -200, 900, 240);
    tip.text = content.catalog->texts.loadingTipFirstLevel;
    tip.fontSize = 44;
    backdrop.children.push_back(tip);
    WidgetNode slider;
    slider.name = "loadingSlider";
    slider.kind = WidgetKind::Slider;
    slider.rect = At(0, -520, 800, 40);
    slider.color = Color::Hex(0xffb703);
    backdrop.children.push_back(slider);
    canvas.children.push_back(backdrop);

    SceneObject& root = scene.CreateObject("Loading");
    InterfaceBindings* bindings = nullptr;
    BuildWidgets(canvas, &root, bindings);
    auto& load = root.AddComponent<LoadGame>();
    load.loadingSlider = bindings->Get<Slider>("loadingSlider");
    // The tips panel finds its label by position (its fourth child).
    if (SceneObject* panel = bindings->Object("loadingPanel")) {
        panel->AddComponent<LoadingController>();
        AddLoadingSpinner(*panel);
    }
}

}  // namespace

void ApplyControllerContent(GameController& c, const SceneContent& content) {
    const ContentCatalog& catalog = *content.catalog;
    const TuningData& t = catalog.tuning;
    const TextsData& texts = catalog.texts;
    ContentAssets& assets = *content.assets;

    c.levels = content.levels;
    c.cars = content.cars;
    c.carsLocked.clear();
    for (const auto& car : catalog.cars.cars) c.carsLocked.push_back(car.locked ? 1 : 0);
    c.lockedCarMaterial = assets.lockedCar;
    c.tutorialCameraTemplate = Resources::LoadTemplate("TutorialCamera");

    c.levelsOrder = t.levelsOrder;
    c.carSpeedMax = catalog.CarSpeedMaxString();
    c.carSpeedAcceleration = catalog.CarSpeedAccelerationString();
    c.carSpeedDeceleration = catalog.CarSpeedDecelerationString();
    c.adUnlockableCarsString = catalog.AdUnlockableCarsString();
    c.adUnlockableCarsIndexString = catalog.AdUnlockableCarsIndexString();
    c.brakingMode = t.brakingMode;
    c.cameraVariant = t.cameraVariant;
    c.cameraDistanceBase = t.cameraDistanceBase;
    c.cameraDistanceFactor = t.cameraDistanceFactor;
    c.speedBaseValue = t.speedBaseValue;
    c.speedValuePerLevel = t.speedValuePerLevel;
    c.accelerationBaseValue = t.accelerationBaseValue;
    c.accelerationValuePerLevel = t.accelerationValuePerLevel;
    c.brakeBaseValue = t.brakeBaseValue;
    c.brakeValuePerLevel = t.brakeValuePerLevel;
    c.baseSpeedPrice = t.baseSpeedPrice;
    c.speedPricePerLevel = t.speedPricePerLevel;
    c.baseBrakePrice = t.baseBrakePrice;
    c.brakePricePerLevel = t.brakePricePerLevel;
    c.baseAccelerationPrice = t.baseAccelerationPrice;
    c.accelerationPricePerLevel = t.accelerationPricePerLevel;
    c.cashEarnedBadRide = t.cashEarnedBadRide;
    c.cashEarnedOkRide = t.cashEarnedOkRide;
    c.cashEarnedGoodRide = t.cashEarnedGoodRide;
    c.clientTimerFactor = t.clientTimerFactor;
    c.clientTimerLevelFactor = t.clientTimerLevelFactor;
    c.rewardedVideoLevelEndCashMultiplierLowValue = t.rewardedVideoLevelEndCashMultiplierLowValue;
    c.rewardedVideoLevelEndCashMultiplierHighValue = t.rewardedVideoLevelEndCashMultiplierHighValue;
    c.rewardedVideoLevelEndCashMultiplierHighChance = t.rewardedVideoLevelEndCashMultiplierHighChance;
    c.crashesSkipLevel = t.crashesSkipLevel;
    c.carDetectDistance = t.carDetectDistance;
    c.obstacleCarSpeed = t.obstacleCarSpeed;
    c.obstaclePedestrianSpeed = t.obstaclePedestrianSpeed;
    c.pedestrianJumpChance = t.pedestrianJumpChance;
    c.enablePedestrians = t.enablePedestrians;
    c.enableMoreThanOneCar = t.enableMoreThanOneCar;
    c.autoStartAI = t.autoStartAI;
    c.adFrequencyLevels = t.adFrequencyLevels;
    c.adFirstLevelAppear = t.adFirstLevelAppear;
    c.testDriveString = t.testDriveString;
    c.giftRewardsString = t.giftRewardsString;
    c.dealRewardsString = t.dealRewardsString;
    c.shopSkinUnlockCosts = t.shopSkinUnlockCosts;
    c.shopSkinCostIncreases = t.shopSkinCostIncreases;
    c.shopSkinUnlockDirectCosts = t.shopSkinUnlockDirectCosts;
    c.shopPaintUnlockDirectCost = t.shopPaintUnlockDirectCost;
    c.carPanelLayout = t.carPanelLayout;
    c.buySpecificCar = t.buySpecificCar;

    c.goodMessages = texts.goodMessages;
    c.okMessages = texts.okMessages;
    c.badMessages = texts.badMessages;
    c.loadingTipFirstLevel = texts.loadingTipFirstLevel;
    c.loadingTips = texts.loadingTips;
    c.loadingTipsIntemediate = texts.loadingTipsIntemediate;
    c.loadingTipsAdvanced = texts.loadingTipsAdvanced;
    c.gameOverQuotes = texts.gameOverQuotes;
    c.showLevelName = t.showLevelName;
    c.showLevelButtons = t.showLevelButtons;

    c.starActiveColor = t.starActiveColor;
    c.starInactiveColor = t.starInactiveColor;
    c.lineColorEmpty = t.lineColorEmpty;
    c.lineColorClient = t.lineColorClient;
    c.progressColors.clear();
    for (std::size_t i = 0; i < t.progressColors.size(); ++i) {
        c.progressColors.push_back({static_cast<Colors>(i), t.progressColors[i]});
    }
    c.carsDecalColors = {t.carsDecalColors.activeColor, t.carsDecalColors.inactiveColor};
    c.pedestriansDecalColors = {t.pedestriansDecalColors.activeColor, t.pedestriansDecalColors.inactiveColor};

    c.enterCarSound = assets.enterCarSound;
    c.moneySound = assets.moneySound;
    c.finishLevelSound = assets.finishLevelSound;
    c.blowerSound = assets.blowerSound;
    c.buttonSound = assets.buttonSound;
    c.carImpactSound = assets.carImpactSound;
    c.pedestrianImpactSound = assets.pedestrianImpactSound;
}

namespace {

// An element as the component its field holds: the object itself, its transform, or a component of it.
template <class T>
void BindElement(Ref<T>& field, SceneObject* object) {
    if constexpr (std::is_same_v<T, SceneObject>) {
        field = object;
    } else if constexpr (std::is_same_v<T, Transform>) {
        field = object ? &object->transform() : nullptr;
    } else {
        field = object ? object->GetComponent<T>() : nullptr;
    }
}

}  // namespace

void BindInterfaceManager(UIManager& m, const InterfaceBindings& b, const SceneContent& content) {
    // Each element field takes the element of the same name, as the component the field holds.
#define TAVRIX_UI_ELEMENT(Type, name) BindElement(m.name, b.Object(#name));
#define TAVRIX_UI_ELEMENT_LIST(Type, name) \
    m.name.clear();                        \
    for (SceneObject * o : b.List(#name)) BindElement(m.name.emplace_back(), o);
#include "ui/UIManagerElements.h"
#undef TAVRIX_UI_ELEMENT
#undef TAVRIX_UI_ELEMENT_LIST
    m.soundOnSprite = Sprite::Find("SoundOn");
    m.soundOffSprite = Sprite::Find("SoundOff");
    m.vibrationOnSprite = Sprite::Find("VibrationOn");
    m.vibrationOffSprite = Sprite::Find("VibrationOff");
    m.environmentSprites.clear();
    for (std::size_t i = 0; i < content.catalog->texts.environments.size(); ++i) {
        m.environmentSprites.push_back(Sprite::Find("Environment" + std::to_string(i)));
    }
    const TuningData& t = content.catalog->tuning;
    m.levelFinnishedColor = t.levelFinnishedColor;
    m.levelCurrentColor = t.levelCurrentColor;
    m.levelUpcomingColor = t.levelUpcomingColor;
    m.carPanels.clear();
    for (int category = 0; category < 4; ++category) {
        CarPanel panel;
        panel.category = static_cast<CarCategories>(category);
        panel.carsNumber = kCarsPerCategory;
        m.carPanels.push_back(panel);
    }
    m.carPanelLayout = t.carPanelLayout;
    BindElement(m.garagesContainer, b.Object("garagesContainer"));
    m.unlockBuyColor = t.unlockBuyColor;
    m.unlockAdColor = t.unlockAdColor;
    m.switchButtonSpraySprite = Sprite::Find("Spray");
    m.categoryButtonsColorOn = t.categoryButtonsColorOn;
    m.categoryButtonsColorOff = t.categoryButtonsColorOff;
    m.performanceSliderColors = t.performanceSliderColors;
    // The upgrade bars run over the levels; the garage's performance bars over fractions.
    for (Slider* bar : {m.speedSlider.Get(), m.brakeSlider.Get(), m.accelerationSlider.Get()}) {
        if (!bar) continue;
        bar->minValue = 0.f;
        bar->maxValue = static_cast<float>(UpgradesController::kMaxUpgradeLevel);
    }
    m.color3x = t.color3x;
    m.color2x = t.color2x;
    m.challengePanels.clear();
    for (int i = 0;; ++i) {
        const std::string p = "challengePanels[" + std::to_string(i) + "].";
        if (!b.Has(p + "challengeName")) break;
        ChallengePanel panel;
        panel.challengeName = b.Get<Text>(p + "challengeName");
        panel.progressionText = b.Get<Text>(p + "progressionText");
        panel.rewardText = b.Get<Text>(p + "rewardText");
        panel.buttonImage = b.Get<Image>(p + "buttonImage");
        panel.fillCurrentProgress = b.Get<Image>(p + "fillCurrentProgress");
        panel.fillTargetProgress = b.Get<Image>(p + "fillTargetProgress");
        panel.checkMark = b.Object(p + "checkMark");
        m.challengePanels.push_back(panel);
    }
    m.goodRideColor = t.goodRideColor;
    m.okRideColor = t.okRideColor;
    m.badRideColor = t.badRideColor;
}

void RegisterScenes(SceneManager& scenes, const SceneContent& content) {
    // The content is shared by every load of a scene, so the steps hold it by value.
    auto shared = std::make_shared<SceneContent>(content);
    scenes.RegisterScene(0, "Loading", {[shared](Scene& s) { BuildLoadingScene(s, *shared); }});
    // The town of the game scene built last, kept for its later loads (a restart, the garage and back). Only one:
    // a long run goes from one town to the other every ten levels, and keeping both would hold the one not shown.
    struct TownCache {
        int scene = -1;
        std::vector<std::shared_ptr<Mesh>> meshes;
    };
    auto town = std::make_shared<TownCache>();
    for (int index : {1, 2}) {
        scenes.RegisterScene(index, kSceneLooks[index].name,
                             {[shared, town, index](Scene& s) {
                                  if (town->scene != index) {
                                      town->meshes.clear();  // before the next is made, so two are never held
                                      town->meshes = TownMeshes(*shared, index);
                                      town->scene = index;
                                  }
                                  BuildWorld(s, index, *shared, town->meshes);
                              },
                              [shared](Scene& s) { BuildControllerRoot(s, *shared); }});
    }
}

}  // namespace Tavrix::Content
