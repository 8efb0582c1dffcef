// UIManager: the first frame's set-up, the start-menu sequence that opens every level, the start button, the
// environment progression row and the tutorial hint.
#include <algorithm>
#include <string>

#include "car/CarController.h"
#include "challenges/DailyChallengesController.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "platform/core/Objects.h"
#include "platform/core/Transform.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/WidgetTweens.h"
#include "ui/UIManager.h"
#include "ui/Visibility.h"

namespace Tavrix {
namespace {

using Platform::Ease;
using Platform::Vec2;

constexpr float kStartLabelFadeSeconds = 1.5f;
constexpr float kSideSlideSeconds = 1.f;
constexpr float kCoinAndLevelSlideSeconds = 1.1f;
constexpr float kPanelFadeSeconds = 1.f;
constexpr float kStartButtonDelaySeconds = 1.5f;
constexpr float kPowerUpHideSeconds = 0.7f;
constexpr float kSlideOutMargin = 10.f;

Platform::SceneObject* ParentOf(const Platform::Component* component) {
    return component ? component->gameObject().parentObject() : nullptr;
}

Platform::CanvasGroup* GroupOf(const Platform::Component* component) {
    return component ? component->GetComponent<Platform::CanvasGroup>() : nullptr;
}

// Moves `rect` to anchored x `x` at once (y stays) and slides it to `target`, ending any slide it was in.
void SlideFrom(Platform::RectTransform* rect, float x, Platform::Vec3 target, float seconds, bool easeInOutSine) {
    if (!rect) return;
    Platform::Tween::Kill(rect);
    rect->SetAnchoredPosition({x, rect->anchoredPosition().y});
    auto slide = Platform::Tween::AnchorPos(*rect, Vec2(target.x, target.y), seconds);
    if (easeInOutSine) slide.SetEase(Ease::InOutSine);
}

}  // namespace

UIManager::RectTransform* UIManager::MissionButtonPanel() const {
    return RectOf(ParentOf(challengesButtonNotification.Get()));
}
UIManager::RectTransform* UIManager::LevelBadgePanel() const { return RectOf(ParentOf(currentLevelText.Get())); }
UIManager::RectTransform* UIManager::CoinPanel() const { return RectOf(ParentOf(coinImage.Get())); }

float UIManager::CanvasScale() const {
    Platform::Canvas* canvas = Platform::FindObjectOfType<Platform::Canvas>();
    return canvas ? canvas->scaleFactor() : 1.f;
}

float UIManager::OffscreenX(const RectTransform& rect, bool leftEdge) const {
    // On a canvas drawn smaller than its reference size the element must still end up wholly past the edge.
    const float half = 0.5f * rect.width() * std::max(1.f, CanvasScale());
    return leftEdge ? -half - kSlideOutMargin : half + kSlideOutMargin;
}

std::vector<UIManager::SideElement> UIManager::SlideInOrder() const {
    return {{carsButtonPanel.Get(), initialCarsButtonPanelPos, true},
            {tryButtonPanel.Get(), initialTryButtonPanelPos, false},
            {RectOf(winCarButton.Get()), initialWinCarButtonPanelPos, false},
            {iapButtonPanel.Get(), initialIapButtonPanelPos, true},
            {achievementsButtonPanel.Get(), initialAchievementsButtonPanelPos, true},
            {leaderboardButtonPanel.Get(), initialLeaderboardCarsButtonPanelPos, true},
            {rateButtonPanel.Get(), initialRateButtonPanelPos, true},
            {MissionButtonPanel(), initialMissionButtonPanelPos, false},
            {RectOf(alternativeCarButton.Get()), initialAlternativeCarButtonPanelPos, true}};
}

std::vector<UIManager::SideElement> UIManager::SlideOutOrder() const {
    return {{iapButtonPanel.Get(), initialIapButtonPanelPos, true},
            {carsButtonPanel.Get(), initialCarsButtonPanelPos, true},
            {tryButtonPanel.Get(), initialTryButtonPanelPos, false},
            {RectOf(winCarButton.Get()), initialWinCarButtonPanelPos, false},
            {MissionButtonPanel(), initialMissionButtonPanelPos, false},
            {RectOf(alternativeCarButton.Get()), initialAlternativeCarButtonPanelPos, true},
            {achievementsButtonPanel.Get(), initialAchievementsButtonPanelPos, true},
            {leaderboardButtonPanel.Get(), initialLeaderboardCarsButtonPanelPos, true},
            {rateButtonPanel.Get(), initialRateButtonPanelPos, true}};
}

void UIManager::InitializeInterface() {
    if (interfaceInitialized) return;
    interfaceInitialized = true;

    if (Platform::CanvasGroup* group = GroupOf(levelPanel.Get())) group->alpha = 0.f;
    if (Platform::CanvasGroup* group = progressionCanvasGroup.Get()) group->alpha = 0.f;
    if (RectTransform* timer = timerPanel.Get()) timer->transform().SetLocalScale(Vec3(0.f));

    // The side elements come back to where the layout put them, however often they slide in and out.
    auto resting = [](const RectTransform* rect, Vec3& into) {
        if (rect) into = rect->anchoredPosition3D();
    };
    resting(iapButtonPanel.Get(), initialIapButtonPanelPos);
    resting(carsButtonPanel.Get(), initialCarsButtonPanelPos);
    resting(tryButtonPanel.Get(), initialTryButtonPanelPos);
    resting(RectOf(winCarButton.Get()), initialWinCarButtonPanelPos);
    resting(leaderboardButtonPanel.Get(), initialLeaderboardCarsButtonPanelPos);
    resting(achievementsButtonPanel.Get(), initialAchievementsButtonPanelPos);
    resting(rateButtonPanel.Get(), initialRateButtonPanelPos);
    resting(MissionButtonPanel(), initialMissionButtonPanelPos);
    resting(RectOf(alternativeCarButton.Get()), initialAlternativeCarButtonPanelPos);
    resting(LevelBadgePanel(), initialLevelPanelPos);
    resting(CoinPanel(), initialCoinPanelPos);

    if (Image* avatar = clientImage.Get()) {
        if (RectTransform* rect = avatar->rectTransform()) {
            clientImageDefaultPos = rect->anchoredPosition3D();
            clientImageOutPos = Vec3(3.f * clientImageDefaultPos.x, clientImageDefaultPos.y, 0.f);
            rect->SetAnchoredPosition3D(clientImageOutPos);
        }
    }
    if (Platform::SceneObject* bubble = ParentOf(messageText.Get())) bubble->transform().SetLocalScale(Vec3(0.f));
    if (!stars.empty()) {
        if (Platform::SceneObject* holder = ParentOf(stars.front().Get())) {
            if (Platform::SceneObject* row = holder->parentObject()) row->transform().SetLocalScale(Vec3(0.f));
        }
    }
    if (RectTransform* settings = settingsPanel.Get()) defaultOffsetMinSettingsRect = settings->offsetMin();
    CheckSettings();
}

void UIManager::StartScene() {
    // The controller asks for a start menu on every scene initialisation, and the first frame asks too: only the
    // latest one runs, so two menus never fight over the same panels.
    if (startSceneCoroutine) StopSequence(startSceneCoroutine);
    startSceneCoroutine = StartSequence(StartSceneCoroutine());
}

Platform::TimedSequence UIManager::StartSceneCoroutine() {
    // A menu asked for before the first frame must not slide anything before the resting positions are known.
    InitializeInterface();
    GameController* controller = gameController.Get();
    const int level = controller ? controller->level : 1;

    SetShown(startButton.Get(), false);
    CheckWinButton();
    SetShown(startMenuCanvas.Get(), false);
    SetShown(gameplayCanvas.Get(), false);
    if (level == 1) SetShown(winCarButton.Get(), false);
    SetShown(ParentOf(challengesButtonNotification.Get()), level > 2);
    {
        const LevelManager* manager = nullptr;
        if (controller && controller->currentLevel) manager = controller->currentLevel->GetComponent<LevelManager>();
        SetShown(alternativeCarButton.Get(), manager && manager->alternativeCarDummy);
    }
    co_await Platform::NextFrame();
    co_await Platform::NextFrame();

    CheckShopItemAvailable();
    if (SceneObject* start = startButton.Get(); start && start->transform().childCount() > 0) {
        if (Text* label = start->transform().GetChild(0)->gameObject().GetComponent<Text>()) {
            label->color.a = 0.f;
            Platform::Tween::ColorTo(*label, Color::White(), kStartLabelFadeSeconds).SetEase(Ease::InOutSine);
        }
    }
    co_await Platform::NextFrame();
    co_await Platform::NextFrame();

    controller = gameController.Get();
    // A revive keeps the loading cover up until the car is back in place.
    if (!controller || !controller->setCarDistance) SetShown(loadingCanvas.Get(), false);
    SetShown(startMenuCanvas.Get(), true);

    const float scale = CanvasScale();
    if (RectTransform* coins = CoinPanel()) {
        SlideFrom(coins, 0.5f * coins->width() * scale, initialCoinPanelPos, kCoinAndLevelSlideSeconds, true);
    }

    if (Text* title = levelText.Get(); title && controller) {
        std::string name;
        if (controller->level >= 1 && controller->level <= static_cast<int>(controller->levels.size())) {
            name = controller->levels[static_cast<std::size_t>(controller->level - 1)].name;
        }
        title->text = "Level " + std::to_string(controller->DisplayLevel()) + " : " + name;
    }
    if (Platform::CanvasGroup* group = GroupOf(levelPanel.Get())) Platform::Tween::Fade(*group, 1.f, kPanelFadeSeconds);
    if (Platform::CanvasGroup* group = progressionCanvasGroup.Get()) {
        Platform::Tween::Fade(*group, 1.f, kPanelFadeSeconds);
    }

    if (RectTransform* badge = LevelBadgePanel()) {
        Platform::Tween::Kill(badge);
        float x = -kSlideOutMargin;
        float y = badge->anchoredPosition().y;
        if (RectTransform* garage = carsButtonPanel.Get()) {
            x = -(0.5f * garage->width() * scale) - kSlideOutMargin;
            y = garage->anchoredPosition().y;
        }
        badge->SetAnchoredPosition({x, y});
        Platform::Tween::AnchorPos(*badge, Vec2(initialLevelPanelPos.x, initialLevelPanelPos.y),
                                   kCoinAndLevelSlideSeconds)
            .SetEase(Ease::InOutSine);
        // The badge's group is the one the car fades in when the ride starts.
        if (auto* group =
                currentLevelText ? currentLevelText->GetComponentInParent<Platform::CanvasGroup>() : nullptr) {
            group->alpha = 0.f;
        }
    }

    for (const SideElement& side : SlideInOrder()) {
        if (!side.rect) continue;
        SlideFrom(side.rect, OffscreenX(*side.rect, side.leftEdge), side.restingPosition, kSideSlideSeconds, true);
    }

    SetShown(gameplayCanvas.Get(), true);
    SetShown(ParentOf(coinImage.Get()), true);
    co_await Platform::WaitSeconds{kStartButtonDelaySeconds};
    SetShown(startButton.Get(), true);
}

void UIManager::StartButton() {
    // Behind the loading cover a revive is placing the car: a press that reaches the start button there would set
    // the car off before it is in place. The placing presses start itself once it is done.
    if (GameController* controller = gameController.Get(); controller && controller->setCarDistance) return;
    if (startSceneCoroutine) {
        // A revive starts the ride while its start menu may still be opening: the ride gets its screen at once and
        // the menu does not come back over it.
        StopSequence(startSceneCoroutine);
        SetShown(gameplayCanvas.Get(), true);
        SetShown(ParentOf(coinImage.Get()), true);
    }
    SetShown(startButton.Get(), false);
    if (Transform* message = powerUpMessagePanel.Get()) {
        Platform::Tween::Scale(*message, Vec3(0.f), kPowerUpHideSeconds);
    }
    if (RectTransform* panel = powerUpPanel.Get()) Platform::Tween::AnchorPosX(*panel, 0.f, kPowerUpHideSeconds);

    if (GameController* controller = gameController.Get()) {
        controller->CheckForClients();
        CarController* car = nullptr;
        if (SceneObject* carObject = controller->currentCar.Get()) car = carObject->GetComponent<CarController>();
        if (!car) car = Platform::FindObjectOfType<CarController>();
        if (car) car->StartRiding();
    }

    if (Platform::CanvasGroup* group = GroupOf(levelPanel.Get())) {
        Platform::Tween::Fade(*group, 0.f, kPanelFadeSeconds).OnComplete([menu = startMenuCanvas] {
            SetShown(menu.Get(), false);
        });
    } else {
        SetShown(startMenuCanvas.Get(), false);
    }
    if (Platform::CanvasGroup* group = progressionCanvasGroup.Get()) {
        Platform::Tween::Fade(*group, 0.f, kPanelFadeSeconds);
    }

    for (const SideElement& side : SlideOutOrder()) {
        if (!side.rect) continue;
        Platform::Tween::Kill(side.rect);
        Platform::Tween::AnchorPosX(*side.rect, OffscreenX(*side.rect, side.leftEdge), kSideSlideSeconds);
    }
}

void UIManager::ResumeRevivedRide() {
    StartButton();
    // The player never left the ride: the cards, side buttons and title go with the cover instead of fading out
    // over the road for a second.
    SetShown(startMenuCanvas.Get(), false);
}

void UIManager::UpdateProgressionImages() {
    GameController* controller = gameController.Get();
    const int a = std::max(0, (controller ? controller->level : 1) - 1);
    const std::size_t environment = static_cast<std::size_t>(a / 10);
    auto show = [&](const Ref<Image>& image, std::size_t index) {
        if (Image* picture = image.Get(); picture && index < environmentSprites.size()) {
            picture->sprite = environmentSprites[index];
        }
    };
    show(currentEnvironment, environment);
    show(nextEnvironment, environment + 1);
    for (std::size_t i = 0; i < progressionImages.size(); ++i) {
        Image* marker = progressionImages[i].Get();
        if (!marker) continue;
        const int reached = a % 10;
        const int index = static_cast<int>(i);
        marker->color = index < reached    ? levelFinnishedColor
                        : index == reached ? levelCurrentColor
                                           : levelUpcomingColor;
    }
}

void UIManager::CheckChallengesNotification() {
    Image* dot = challengesButtonNotification.Get();
    if (!dot) return;
    GameController* controller = gameController.Get();
    DailyChallengesController* challenges = controller ? controller->DailyChallenges() : nullptr;
    // Without the challenges there is never a prize waiting.
    dot->gameObject().SetActive(challenges && challenges->CheckPrizeAvailable());
}

Platform::TimedSequence UIManager::TutorialCoroutine(float time) {
    co_await Platform::WaitSeconds{time};
    SetShown(tutorialImage.Get(), true);
}

void UIManager::CheckWinButton() { SetShown(winCarButton.Get(), false); }

}  // namespace Tavrix
