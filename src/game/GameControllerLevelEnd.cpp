// GameController: the level-complete sequence and the progress towards the next gift.
#include <algorithm>
#include <string>

#include "car/CarController.h"
#include "challenges/DailyChallengesController.h"
#include "difficulty/DifficultyManager.h"
#include "game/GameController.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/WidgetTweens.h"
#include "rewards/RewardController.h"
#include "ui/UIManager.h"
#include "ui/Visibility.h"

namespace Tavrix {
namespace {

using Platform::Ease;
using Platform::Vec3;

// The waits of the level-complete sequence run in this order: 2 s of confetti, 3 s with the offers
// prepared, 1 s after the camera lets go. The level-complete screen therefore opens about 6 s
// after the last drop-off.
constexpr float kConfettiSeconds = 2.f;
constexpr float kOffersSeconds = 3.f;
constexpr float kCameraReleaseSeconds = 1.f;
constexpr float kRollOutSpeed = 10.f;
// These time the gift sequence, which starts after the confetti wait and runs beside the
// level-complete one. Its first two waits take 5 s, so the bar starts to fill about 7 s in,
// roughly 1 s after the screen has opened.
constexpr float kGiftShowSeconds = 4.f;
constexpr float kGiftCashPanelSeconds = 1.f;
constexpr float kGiftFillPerSecond = 15.f;  // percentage points
constexpr float kGiftOpenSeconds = 0.5f;
constexpr float kGiftFadeSeconds = 0.5f;
constexpr float kGiftPresentSeconds = 6.f;

// A decimal number as the game writes it: 20, 33.333332, never "20.000000".
std::string Decimal(float value) {
    std::string text = std::to_string(value);
    // Zeros are stripped only behind a point. 20.000000 shrinks to "20." and then loses the point,
    // while 33.333332 has no trailing zero and stays as it is.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

}  // namespace

// The component is looked up on first use and kept. The result is null while there is none, so
// callers test it.
DailyChallengesController* GameController::DailyChallenges() {
    if (!dailyChallengesController) dailyChallengesController = GetComponent<DailyChallengesController>();
    return dailyChallengesController.Get();
}

// Hands over the totals as they stand at the call and resets none of them. GameOver and
// LevelCompleteCoroutine both set distancePerLevel first, or the travel challenge would get an
// older distance.
void GameController::CheckChallenges() {
    DailyChallengesController* challenges = DailyChallenges();
    if (!challenges) return;
    challenges->IncrementProgress(perfectRidesPerLevel, ChallengeTypes::ThreeStars);
    challenges->IncrementProgress(distancePerLevel, ChallengeTypes::TravelDistance);
    challenges->IncrementProgress(currentCoins, ChallengeTypes::MakeMoney);
    challenges->IncrementProgress(dropoffsPerLevel, ChallengeTypes::DropClients);
}

// The no-crash challenge counts only if crashesPerLevel is still 0. GameOverCoroutine raises that
// count and RestartSequence leaves it alone, so a level won on a restart after a crash does not
// qualify.
void GameController::CheckChallengesLevelComplete() {
    DailyChallengesController* challenges = DailyChallenges();
    if (challenges && crashesPerLevel == 0) challenges->IncrementProgress(1, ChallengeTypes::NoCrash);
    CheckChallenges();
}

// Both the amount and the label of the collect offer come from this one choice, so they agree for
// as long as collectMax is unchanged.
int GameController::LevelEndCashMultiplier() const {
    return collectMax ? rewardedVideoLevelEndCashMultiplierHighValue : rewardedVideoLevelEndCashMultiplierLowValue;
}

bool GameController::DrawCollectMax() const {
    return rewardedVideoLevelEndCashMultiplierHighChance >= Platform::Random::Range(0, 100);
}

// A win without restarts lengthens the streak and is reported; a win after restarts ends it
// silently. With a streak of 4, no restart makes it 5 and reports 5, while two restarts set it to
// 0.
void GameController::HandleEndOfLevelSkillTracking() {
    Difficulty::DifficultyManager& manager = DifficultyManager();
    Difficulty::PlayerSkillTracker& tracker = manager.SkillTracker;
    if (tracker.CurrentLevelRestartStreak != 0) {
        tracker.CurrentRestartlessLevelsStreak = 0;
    } else {
        tracker.CurrentRestartlessLevelsStreak += 1;
        manager.HandlePlayerSkillReport(Difficulty::PlayerLevelCompletedReport(tracker.CurrentRestartlessLevelsStreak));
    }
    // Cleared last, because the branch above still needs this level's restarts. The next level
    // starts counting from 0.
    tracker.CurrentLevelRestartStreak = 0;
}

void GameController::LevelComplete() {
    // The last drop-off can be reported more than once (a client finishing while the sequence runs): the level's
    // cash is added once per attempt.
    if (levelCompleteCoroutine || levelFinished) return;
    // The handle marks the sequence as running. GameOver tests it together with levelFinished, so
    // a crash from here on starts no game-over sequence.
    levelCompleteCoroutine = StartSequence(LevelCompleteCoroutine());
}

// Called once before the screen opens and again after a gift, because currentCoins may have
// changed in between. With 120 coins and a multiplier of 3 the texts read "360" and "3X".
void GameController::RefreshCollectOffer() {
    UIManager* ui = uIManager.Get();
    if (!ui) return;
    const int multiplier = LevelEndCashMultiplier();
    if (Platform::Text* text = ui->collectText.Get()) text->text = std::to_string(currentCoins * multiplier);
    if (Platform::Text* text = ui->collectMultiplierText.Get()) text->text = std::to_string(multiplier) + "X";
    if (Platform::Image* button = ui->collectButtonImage.Get()) button->color = collectMax ? ui->color3x : ui->color2x;
}

Platform::TimedSequence GameController::LevelCompleteCoroutine() {
    // The car is held as a Ref and asked for again after each wait, since it may be destroyed
    // while the sequence is suspended.
    Platform::Ref<CarController> car;
    if (Platform::SceneObject* carObject = currentCar.Get()) car = carObject->GetComponent<CarController>();
    if (!car) car = Platform::FindObjectOfType<CarController>();

    if (CarController* driver = car.Get()) {
        if (Platform::RouteMover* mover = driver->trs.Get()) {
            // The distance is cut to whole route units, as in GameOver, and is stored before the
            // wait so that CheckChallengesLevelComplete reports it.
            distancePerLevel = static_cast<int>(mover->distance);
            if (!confetti) confetti = Platform::Resources::LoadTemplate("Confetti");
            if (confetti) {
                // The turn follows the x part of the route's direction: 1 gives 90 degrees, -1
                // gives -90, and a route running along z gives 0.
                const Platform::Quat turn = Platform::Euler(0.f, 90.f * mover->tangent().x, 0.f);
                Platform::Instantiate(*confetti, mover->position(), turn, currentLevel.Get());
            }
        }
    }
    co_await Platform::WaitSeconds{kConfettiSeconds};

    CheckChallengesLevelComplete();
    HandleEndOfLevelSkillTracking();
    DifficultyManager().SpeedTracker.HandleReport();
    if (CarController* driver = car.Get()) driver->LevelComplete();
    // Drawn once per level end, before either call of RefreshCollectOffer, so the multiplier does
    // not change while the player looks at it.
    collectMax = DrawCollectMax();
    StartSequence(NextGiftCoroutine());

    UIManager* ui = uIManager.Get();
    if (ui) {
        // A completed gift keeps the continue button hidden here; NextGiftCoroutine shows it once
        // the present is over. That sequence decides nextGiftFull before its first wait.
        SetShown(ui->continueButtonLevelComplete.Get(), !nextGiftFull);
        if (Platform::Image* button = ui->collectButtonImage.Get()) {
            Platform::Transform& wobbling = button->transform();
            // Both loops are endless, so the ones from an earlier level are ended before new ones
            // take hold of the same button.
            buttonRotateSequence.Kill();
            buttonScaleSequence.Kill();
            // The first step takes no time and only sets the starting angle. Each loop swings from
            // 3 to -3 degrees and back in 1.4 s, ending where it began, so the repeat shows no
            // jump.
            buttonRotateSequence =
                Platform::Sequence::Create()
                    .Append(Platform::Tween::LocalRotate(wobbling, {0.f, 0.f, 3.f}, 0.f))
                    .Append(Platform::Tween::LocalRotate(wobbling, {0.f, 0.f, -3.f}, 0.7f).SetEase(Ease::InOutSine))
                    .Append(Platform::Tween::LocalRotate(wobbling, {0.f, 0.f, 3.f}, 0.7f).SetEase(Ease::InOutSine))
                    .SetLoops(-1);
            // Same pattern for the size, from 1.1 to 1.2 and back in 0.8 s. It is a sequence of
            // its own because its period differs from the swing's.
            buttonScaleSequence =
                Platform::Sequence::Create()
                    .Append(Platform::Tween::Scale(wobbling, Vec3{1.1f, 1.1f, 1.f}, 0.f))
                    .Append(Platform::Tween::Scale(wobbling, Vec3{1.2f, 1.2f, 1.f}, 0.4f).SetEase(Ease::InOutSine))
                    .Append(Platform::Tween::Scale(wobbling, Vec3{1.1f, 1.1f, 1.f}, 0.4f).SetEase(Ease::InOutSine))
                    .SetLoops(-1);
        }
    }
    // Set while the handle is still live, so the guards in LevelComplete and GameOver have no gap
    // when the handle is cleared at the end.
    levelFinished = true;
    // NextCheckpoint has already stepped past the last segment: with 4 segments currentCheckpoint
    // is 4 here and the one to colour is 3.
    const int lastSegment = currentCheckpoint - 1;
    if (lastSegment >= 0 && lastSegment < static_cast<int>(progressImages.size()) && progressColors.size() > 2) {
        if (Platform::Image* segment = progressImages[static_cast<std::size_t>(lastSegment)].Get()) {
            segment->color = progressColors[2].color;
        }
    }
    co_await Platform::WaitSeconds{kOffersSeconds};

    if (CarController* driver = car.Get()) {
        driver->LoseCameraFocus();
        if (Platform::RouteMover* mover = driver->trs.Get()) mover->speed = kRollOutSpeed;
    }
    co_await Platform::WaitSeconds{kCameraReleaseSeconds};

    levelCoins = currentCoins;
    RefreshCollectOffer();
    ui = uIManager.Get();
    if (ui) {
        if (Platform::Text* text = ui->coinsTextLevelFinish.Get()) text->text = std::to_string(currentCoins);
    }
    // The picked-up cash is in the wallet before the screen opens; the multiplied collect adds the rest.
    coins += currentCoins;
    SaveProgress();
    if (ui) {
        SetShown(ui->gameplayCanvas.Get(), false);
        SetShown(ui->levelCompleteCanvas.Get(), true);
    }
    if (DailyChallengesController* challenges = DailyChallenges()) challenges->CheckProgress();
    // The countdown to the next level runs while the continue button is up; a gift being opened shows it later.
    if (ui && !nextGiftFull) ui->NextLevel();
    // From here levelFinished alone blocks a second run, until StartLevelAttempt clears it.
    levelCompleteCoroutine = {};
}

// Shows the progress from the previous gift to the next one and, if this level completes it, opens
// and pays it. With gifts at levels 5 and 10 and level 7 just won, the span is 5 and 3 are
// reached, so the bar goes from 40% to 60%.
Platform::TimedSequence GameController::NextGiftCoroutine() {
    if (currentGiftIndex < 0 || currentGiftIndex >= static_cast<int>(gifts.size())) co_return;
    // The index is copied because currentGiftIndex moves on below, while opening and paying still
    // concern this gift.
    const int giftIndex = currentGiftIndex;
    const RewardSystem::Gift& gift = gifts[static_cast<std::size_t>(giftIndex)];
    int span = gift.level;
    int reached = level + 1;
    if (giftIndex > 0) {
        const RewardSystem::Gift& previous = gifts[static_cast<std::size_t>(giftIndex - 1)];
        span = gift.level - previous.level;
        reached = level - previous.level + 1;
    }
    if (span <= 0) {
        // Gifts out of level order (a configuration fault): this one counts as reached rather than dividing by 0.
        Platform::Log::Error("gift ", giftIndex, " (level ", gift.level, ") does not come after the gift before it");
        // A span of 1 with at least 1 reached gives 100% or more, so the gift completes and the
        // index moves past it.
        span = 1;
        reached = std::max(reached, 1);
    }
    pastPercentage = static_cast<float>(reached - 1) / static_cast<float>(span) * 100.f;
    percentage = static_cast<float>(reached) / static_cast<float>(span) * 100.f;
    const bool completes = percentage >= 100.f;

    UIManager* ui = uIManager.Get();
    nextGiftFull = false;
    if (completes) {
        nextGiftFull = true;
        currentGiftIndex += 1;
        if (ui) {
            if (Platform::CanvasGroup* group = ui->rewardedButtonLevelCompleteCanvasGroup.Get()) {
                // The rewarded button can be neither seen nor pressed until the present is over
                // and the offer has been recalculated at the end.
                group->interactable = false;
                group->alpha = 0.f;
            }
        }
    }
    // The interface is fetched on each call because the calls come after waits. The label is
    // passed in separately: the first one keeps its decimals, the ones during the fill are whole
    // numbers.
    auto showProgress = [this](const std::string& text) {
        UIManager* shown = uIManager.Get();
        if (!shown) return;
        if (Platform::Slider* slider = shown->nextRewardProgressSlider.Get()) slider->SetValue(pastPercentage / 100.f);
        if (Platform::Text* label = shown->nextRewardProgressText.Get()) label->text = text + "%";
    };
    showProgress(Decimal(pastPercentage));
    co_await Platform::WaitSeconds{kGiftShowSeconds};

    if (ui = uIManager.Get(); ui && ui->coinsText) SetShown(ui->coinsText->gameObject().parentObject(), false);
    co_await Platform::WaitSeconds{kGiftCashPanelSeconds};

    // Going from 40 to 60 takes about 1.3 s at 15 points per second, whatever the frame rate. The
    // last step may end slightly past the target.
    while (pastPercentage < percentage) {
        pastPercentage += kGiftFillPerSecond * Platform::Time::deltaTime();
        showProgress(std::to_string(static_cast<int>(pastPercentage)));
        co_await Platform::EndOfFrame();
    }

    // The present opens on the gift just completed: its car cards, or its cash flying into the level's wallet.
    bool cardPaidCash = false;
    if (completes) {
        if (ui = uIManager.Get(); ui) ui->OpenPresentButton();
        if (!rewardController) rewardController = GetComponent<RewardController>();
        if (RewardController* rewards = rewardController.Get()) cardPaidCash = rewards->OpenGift(giftIndex);
    }
    co_await Platform::WaitSeconds{kGiftOpenSeconds};

    if (completes) {
        if (ui = uIManager.Get(); ui) {
            for (const auto* group :
                 {&ui->cashPanelLevelCompleteCanvasGroup, &ui->nextRewardLevelCompleteCanvasGroup}) {
                if (Platform::CanvasGroup* fading = group->Get()) Platform::Tween::Fade(*fading, 0.f, kGiftFadeSeconds);
            }
        }
    }
    co_await Platform::WaitSeconds{kGiftPresentSeconds};

    // Without a completed gift there is nothing to pay, and LevelCompleteCoroutine has started the
    // countdown itself.
    if (!completes) co_return;
    ui = uIManager.Get();
    if (ui) {
        if (Platform::CanvasGroup* group = ui->rewardedButtonLevelCompleteCanvasGroup.Get()) {
            group->interactable = true;
            group->alpha = 1.f;
        }
        SetShown(ui->moneyFXGift.Get(), false);
        // Undoes the fade above for the cash panel; the faded progress group gets its alpha back
        // in ResetStartMenu.
        if (Platform::CanvasGroup* group = ui->cashPanelLevelCompleteCanvasGroup.Get()) group->alpha = 1.f;
    }
    // Each gift pays its own cash, once: here, unless its cash card has paid it already.
    if (const RewardSystem::Reward& paid = gifts[static_cast<std::size_t>(giftIndex)].reward;
        paid.getMoney && !cardPaidCash) {
        coins += paid.rewardMoney;
    }
    SaveProgress();
    RefreshCollectOffer();
    if (ui) {
        if (Platform::Text* text = ui->coinsTextLevelFinish.Get()) text->text = std::to_string(currentCoins);
        SetShown(ui->continueButtonLevelComplete.Get(), true);
        ui->NextLevel();
    }
}

}  // namespace Tavrix
