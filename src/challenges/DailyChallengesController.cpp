/*
 * Runs a set of three challenges from draw to claim, keeping its state in the challenges file and
 * on the panels. Start loads or draws the set, then starts the countdown and the panel animations.
 * Events of play raise only newProgress; UpdateProgress later moves currentProgress up to it and
 * opens the claim, so counting and showing stay separate. Claims set completed, from which
 * CheckCompleteAll derives the flag that unlocks the bonus. When the countdown ends, ResetDay
 * draws the next set and clears the bonus state. The UI is optional throughout: without it,
 * counting, claiming and saving still work.
 */
#include "challenges/DailyChallengesController.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "ads/AnalyticsEvents.h"
#include "game/GameController.h"
#include "persistence/SaveKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Time.h"
#include "platform/storage/SaveStore.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/RectTransform.h"
#include "ui/UIManager.h"
#include "ui/Visibility.h"

namespace Tavrix {
namespace {

using Platform::SaveStore;
using Platform::SceneObject;

// Has to match both the table below and the ChallengeTypes values. Raised without a new row, it
// would leave a zero-filled entry whose null prefix GetChallengeName would then use as text.
constexpr int kTypeCount = 8;

// Wording and tier 0 size of one type; the target number is printed between prefix and suffix, so
// the spaces belong to the strings.
struct TypeText {
    int baseTarget;
    const char* prefix;
    const char* suffix;
};
// Indexed by the integer value of ChallengeTypes, so the rows must stay in the order of the enum.
// Saved sets hold the same integers, so renumbering the types would also change the meaning of
// existing saves.
constexpr TypeText kTypes[kTypeCount] = {
    {1, "complete ", " without crashing"},
    {3, "get ", " perfect ratings"},
    {1000, "travel ", " meters"},
    {600, "collect ", "$"},
    {5, "scare ", " pedestrians"},
    {5, "drop ", " clients"},
    {3, "hit ", " cars"},
    {5, "hit ", " pedestrians"},
};

// Guards each lookup in kTypes, since a type can come from a save file as an arbitrary integer.
bool KnownType(int type) { return type >= 0 && type < kTypeCount; }

// A claim button (a panel's, or the bonus's) is an image with a button whose child 2 is its highlight.
void SetClaimButton(Platform::Image* image, bool enabled) {
    // Switches how the button looks and reacts, while the SetShown calls of the callers decide
    // whether its object appears at all. The two are set together wherever a panel button changes
    // from hidden to claimable.
    if (!image) return;
    image->SetEnabled(enabled);
    if (auto* button = image->gameObject().GetComponent<Platform::Button>()) button->interactable = enabled;
    if (Platform::Transform* highlight = image->transform().GetChild(2)) highlight->gameObject().SetActive(enabled);
}

// Share of a bar to fill, held within 0 and 1: 250 of 1000 gives 0.25. A max of 0 or less gives a
// full bar instead of a division by zero.
float Fraction(float value, int max) { return max > 0 ? std::clamp(value / static_cast<float>(max), 0.f, 1.f) : 1.f; }

std::string ProgressText(int value, int max) { return std::to_string(value) + "/" + std::to_string(max); }

// The keys must match those FromJson looks up, because a missing key makes it reject the record
// and LoadData then discards the whole set.
nlohmann::json ToJson(const Challenge& c) {
    return {{"challengeType", static_cast<int>(c.challengeType)},
            {"tier", c.tier},
            {"currentProgress", c.currentProgress},
            {"newProgress", c.newProgress},
            {"targetProgress", c.targetProgress},
            {"prizeAvailable", c.prizeAvailable},
            {"completed", c.completed}};
}

// A saved challenge, or nullopt when the record is not one (a damaged save).
std::optional<Challenge> FromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    // Yields nothing for an absent key or another JSON type, so no exception leaves the parser; a
    // number stored as 3.0 is refused too.
    auto integer = [&](const char* key) -> std::optional<int> {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return std::nullopt;
        return it->get<int>();
    };
    auto boolean = [&](const char* key) -> std::optional<bool> {
        auto it = j.find(key);
        if (it == j.end() || !it->is_boolean()) return std::nullopt;
        return it->get<bool>();
    };
    auto type = integer("challengeType"), tier = integer("tier"), current = integer("currentProgress"),
         counted = integer("newProgress"), target = integer("targetProgress");
    auto available = boolean("prizeAvailable"), completed = boolean("completed");
    // A target below 1 is refused because it would read as an empty slot, and an unknown type
    // because it has no row in kTypes.
    if (!type || !KnownType(*type) || !tier || *tier < 0 || !current || !counted || !target || *target < 1 ||
        !available || !completed) {
        return std::nullopt;
    }
    Challenge c;
    c.challengeType = static_cast<ChallengeTypes>(*type);
    c.tier = *tier;
    c.targetProgress = *target;
    // Restores the 0 to target range that the rest of the class relies on: a saved count of 1200
    // against a target of 1000 loads as 1000. A wrong count is repaired here, whereas a wrong
    // type, tier or target rejects the record.
    c.newProgress = std::clamp(*counted, 0, *target);
    c.currentProgress = std::clamp(*current, 0, *target);
    c.prizeAvailable = *available;
    c.completed = *completed;
    return c;
}

}  // namespace

// An unknown type falls back to 1, which keeps the product in CalculateTargetProgress usable.
int DailyChallengesController::BaseTarget(ChallengeTypes type) {
    const int t = static_cast<int>(type);
    return KnownType(t) ? kTypes[t].baseTarget : 1;
}

std::string DailyChallengesController::GetChallengeName(const Challenge& challenge) {
    const int t = static_cast<int>(challenge.challengeType);
    if (!KnownType(t)) return {};
    return kTypes[t].prefix + std::to_string(challenge.targetProgress) + kTypes[t].suffix;
}

// Prefers the linked controller and falls back to the global instance, so calls made before Start
// has filled the reference still find one. The result may be null, and callers check for it.
GameController* DailyChallengesController::Controller() const {
    return gameController ? gameController.Get() : GameController::Instance();
}

UIManager* DailyChallengesController::Interface() const {
    GameController* controller = Controller();
    return controller ? controller->uIManager.Get() : nullptr;
}

// Multiplies two parts that are each truncated first, so the multiplier acts twice. With m = 1,
// travel distance at tier 2 gives 3 * 1000 = 3000; with m = 1.5, hitting cars at tier 0 gives 1 *
// 4 = 4, as 4.5 loses its fraction. The product is formed in 64 bits and capped at a billion, so
// it fits the int returned.
int DailyChallengesController::CalculateTargetProgress(const Challenge& challenge) const {
    const GameController* controller = Controller();
    const float m = controller ? controller->challengeDefaultMultiplier : 1.f;
    const auto tierPart = static_cast<long long>(m * static_cast<float>(challenge.tier + 1));
    const auto basePart = static_cast<long long>(m * static_cast<float>(BaseTarget(challenge.challengeType)));
    // A remote multiplier below 1 would truncate to a target of 0: a prize for nothing and an empty progress bar.
    const long long target = std::clamp(tierPart * basePart, 1LL, 1000000000LL);
    return static_cast<int>(target);
}

// Each tier adds 30% of the base value: with a base of 200, tier 0 pays 200 and tier 1 pays 260.
// The prize is computed afresh for the panel and for the payout, so a changed base value alters
// missions already drawn, but not the stored bonus.
int DailyChallengesController::CalculatePrize(const Challenge& challenge) const {
    const GameController* controller = Controller();
    const double base = controller ? controller->dailyChallangeBaseValue : 200;
    return static_cast<int>(std::trunc(challenge.tier * 0.3 * base + base));
}

// The order matters: LoadData fills the set that everything after it reads, and CheckCompleteAll
// must settle its flag before the graphics use it.
void DailyChallengesController::Start() {
    if (!gameController) gameController = GameController::Instance();
    WireButtons();
    LoadData();
    // LoadData may have drawn a new set, which starts the countdown itself; starting it again here
    // would only replace that sequence.
    if (!checkTimeCoroutine) StartCountdown();
    CheckCompleteAll();
    CheckCompleteAllGraphics();
    CheckProgress();
}

void DailyChallengesController::WireButtons() {
    UIManager* ui = Interface();
    // Listeners add up, so a second pass would make one press of the reset button ask for the
    // video twice. The flag stays unset while there is no interface.
    if (!ui || buttonsWired) return;
    buttonsWired = true;
    for (std::size_t i = 0; i < ui->challengePanels.size(); ++i) {
        Platform::Image* image = ui->challengePanels[i].buttonImage.Get();
        auto* button = image ? image->gameObject().GetComponent<Platform::Button>() : nullptr;
        // Copied into the listener by value, so each button keeps its own panel number after the
        // loop has moved on. GetPrize rejects numbers beyond the three slots.
        const int index = static_cast<int>(i);
        if (button) button->onClick.AddListener(this, [index](DailyChallengesController& c) { c.GetPrize(index); });
    }
    if (Platform::Image* bonus = ui->challengeCompleteButtonImage.Get()) {
        if (auto* button = bonus->gameObject().GetComponent<Platform::Button>()) {
            button->onClick.AddListener(this, &DailyChallengesController::GetBonusPrize);
        }
    }
    if (SceneObject* reset = ui->resetChallengesButton.Get()) {
        if (auto* button = reset->GetComponent<Platform::Button>()) {
            button->onClick.AddListener(this, &DailyChallengesController::ResetChallengesRewarded);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing a set and its day

void DailyChallengesController::UpdateChallanges() {
    // Both repairs come before the indexing below: an empty list gets one type, and an index from
    // an old save or a shorter list returns to the start.
    if (challenges.empty()) challenges = {ChallengeTypes::TravelDistance};
    if (currentChallenge < 0 || currentChallenge >= static_cast<int>(challenges.size())) currentChallenge = 0;
    int prizes = 0;
    // Position and tier carry over between sets. With the default four types, the first set takes
    // types 0 to 2 at tier 0; the second takes type 3 at tier 0, wraps, and takes types 0 and 1 at
    // tier 1. One set can therefore mix tiers.
    for (Challenge& slot : currentChallenges) {
        Challenge c;
        c.challengeType = challenges[static_cast<std::size_t>(currentChallenge)];
        c.tier = currentTier;
        c.targetProgress = CalculateTargetProgress(c);
        slot = c;
        ++currentChallenge;
        prizes += CalculatePrize(c);
        if (currentChallenge >= static_cast<int>(challenges.size())) {
            currentChallenge = 0;
            ++currentTier;
        }
    }
    // Fixed at the draw, with integer division: at a base of 200, three tier 0 prizes make 600 and
    // a bonus of 300.
    currentBonusPrize = prizes / 2;
    resetTime = Platform::Clock::Now().AddSeconds(kDaySeconds);
    // SaveData does not write resetTime, so code that changes the deadline has to store it itself.
    SaveStore::Current().Save(SaveKeys::resetTime, *resetTime, SaveKeys::challengesFile);
    StartCountdown();
    SaveData();
}

void DailyChallengesController::StartCountdown() {
    // Keeps a single countdown running; two of them would each draw a set when the time ran out.
    StopSequence(checkTimeCoroutine);
    checkTimeCoroutine = StartSequence(CheckTime());
}

std::string DailyChallengesController::TimerText() const {
    const Platform::DateTime now = Platform::Clock::Now();
    // With no deadline, now is passed for both moments, which leaves no time remaining.
    return kTimerPrefix + Platform::FormatRemaining(resetTime.value_or(now), now);
}

Platform::TimedSequence DailyChallengesController::CheckTime() {
    // Waiting a frame keeps the expiry check out of StartCountdown, so its handle is stored before
    // the sequence can clear it or draw a new set.
    co_await Platform::NextFrame{};
    while (true) {
        const Platform::DateTime now = Platform::Clock::Now();
        if (resetTime) {
            const Platform::DateTime kept = Platform::KeepDeadlineWithin(*resetTime, now, kDaySeconds);
            // Written only when the deadline was really adjusted, otherwise the loop would save
            // the file every second.
            if (kept != *resetTime) {
                resetTime = kept;
                SaveStore::Current().Save(SaveKeys::resetTime, *resetTime, SaveKeys::challengesFile);
            }
        }
        // A missing deadline counts as expired, which is how a save without one leads to a new
        // set.
        if (!resetTime || resetTime->SecondsSince(now) <= 0.0) break;
        UIManager* ui = Interface();
        if (Platform::Text* timer = ui ? ui->challengeTimer.Get() : nullptr;
            timer && timer->gameObject().activeInHierarchy()) {
            timer->text = TimerText();
        }
        // The remaining time is taken from the clock on each pass, not counted down, so a late
        // wake-up causes no drift.
        co_await Platform::WaitRealSeconds{1.f};
    }
    // Cleared before ResetDay, because that path reaches StartCountdown, which stops whatever
    // handle is stored; it would otherwise stop the very sequence that is running this code.
    checkTimeCoroutine = {};
    ResetDay();
}

// CheckCompleteAll has to follow the draw, so that the new, unclaimed slots turn its flag off, and
// the bonus flag must be cleared before the graphics choose what to show. The save inside
// UpdateChallanges still holds the old flags, hence the second one at the end.
void DailyChallengesController::ResetDay() {
    UpdateChallanges();
    CheckProgress();
    CheckCompleteAll();
    bonusPrizeReceived = false;
    CheckCompleteAllGraphics();
    SaveData();
    if (UIManager* ui = Interface()) SetShown(ui->resetChallengesButton, false);
}

void DailyChallengesController::ResetChallengesRewarded() {
    // Only passes the request on; the current set is not touched here.
    if (GameController* controller = Controller()) controller->ShowResetChallengesRewarded();
}

// ---------------------------------------------------------------------------------------------------------------
// Progress

void DailyChallengesController::IncrementProgress(int value, ChallengeTypes challengeType) {
    // Touches newProgress alone; the panels catch up when CheckProgress runs. Several slots may
    // count the same type, and each gets the full value.
    bool changed = false;
    for (Challenge& c : currentChallenges) {
        if (c.IsEmpty() || c.challengeType != challengeType) continue;
        // Summed in 64 bits so a large value cannot overflow before the clamp: 990 plus 50 against
        // a target of 1000 stores 1000.
        const long long sum = static_cast<long long>(c.newProgress) + value;
        c.newProgress = static_cast<int>(std::clamp(sum, 0LL, static_cast<long long>(c.targetProgress)));
        changed = true;
    }
    if (changed) SaveData();
}

bool DailyChallengesController::Animating() const {
    return std::any_of(progressAnimations.begin(), progressAnimations.end(),
                       [](const Platform::SequenceHandle& h) { return h.IsRunning(); });
}

bool DailyChallengesController::CheckPrizeAvailable() const {
    // The three slots are always filled together, so an empty first slot means that nothing has
    // been drawn.
    if (currentChallenges[0].IsEmpty()) return false;
    return std::any_of(currentChallenges.begin(), currentChallenges.end(),
                       [](const Challenge& c) { return c.prizeAvailable; });
}

void DailyChallengesController::CheckCompleteAll() {
    // Derived from the slots rather than trusted from the save; an empty slot counts as not
    // completed.
    allChalangesCompleted = std::all_of(currentChallenges.begin(), currentChallenges.end(),
                                        [](const Challenge& c) { return !c.IsEmpty() && c.completed; });
}

void DailyChallengesController::CheckProgress() {
    if (UIManager* ui = Interface()) {
        if (Platform::Text* bonus = ui->challengeCompleteText.Get()) bonus->text = std::to_string(currentBonusPrize);
    }
    for (int i = 0; i < static_cast<int>(currentChallenges.size()); ++i) CheckChallenge(i);
}

void DailyChallengesController::CheckChallenge(int index) {
    if (index < 0 || index >= static_cast<int>(currentChallenges.size())) return;
    if (currentChallenges[static_cast<std::size_t>(index)].IsEmpty()) return;
    Platform::SequenceHandle& running = progressAnimations[static_cast<std::size_t>(index)];
    // A stopped pass has not yet written currentProgress, so the new one starts again from the
    // last value fully shown. It also keeps two passes from writing to one panel, including after
    // a new set replaces the slot.
    StopSequence(running);
    running = StartSequence(UpdateProgress(index));
}

Platform::TimedSequence DailyChallengesController::UpdateProgress(int index) {
    const auto slot = static_cast<std::size_t>(index);
    const Challenge& c = currentChallenges[slot];
    // Copied once, so this pass animates towards a fixed value. Progress counted during the waits
    // stays in newProgress and is shown by the next pass.
    const int start = c.currentProgress, target = c.newProgress, max = c.targetProgress;
    UIManager* ui = Interface();
    ChallengePanel* panel = ui && slot < ui->challengePanels.size() ? &ui->challengePanels[slot] : nullptr;
    auto setText = [](const Platform::Ref<Platform::Text>& label, const std::string& text) {
        if (Platform::Text* t = label.Get()) t->text = text;
    };
    auto setFill = [](const Platform::Ref<Platform::Image>& bar, float amount) {
        if (Platform::Image* image = bar.Get()) image->SetFillAmount(amount);
    };
    if (panel) {
        setText(panel->challengeName, GetChallengeName(c));
        setText(panel->rewardText, std::to_string(CalculatePrize(c)));
        setText(panel->progressionText, ProgressText(start, max));
    }
    // The target had not been reached on screen before this pass, so the claim stays closed until
    // the animation ends, even if the count is already full.
    if (start < max) {
        currentChallenges[slot].prizeAvailable = false;
        if (panel) {
            SetShown(panel->buttonImage, true);
            SetClaimButton(panel->buttonImage.Get(), false);
            SetShown(panel->checkMark, false);
        }
    } else if (panel) {
        const bool claimable = c.prizeAvailable && !c.completed;
        SetShown(panel->buttonImage, claimable);
        SetClaimButton(panel->buttonImage.Get(), claimable);
        SetShown(panel->checkMark, !claimable);
    }
    if (panel) {
        setFill(panel->fillCurrentProgress, Fraction(static_cast<float>(start), max));
        setFill(panel->fillTargetProgress, Fraction(static_cast<float>(start), max));
    }
    co_await Platform::WaitSeconds{1.3f};
    // A duration of 0 or less skips the loop, and with it the division by duration; the final
    // values are written after it anyway.
    const float duration = std::max(updateProgressDuration, 0.f);
    for (float elapsed = 0.f; elapsed < duration; elapsed += Platform::Time::deltaTime()) {
        // Linear between the two counts: from 200 to 700 over one second, half a second in shows
        // 450.
        const float v = static_cast<float>(start) + static_cast<float>(target - start) * (elapsed / duration);
        if (panel) {
            setText(panel->progressionText, ProgressText(static_cast<int>(v), max));
            setFill(panel->fillTargetProgress, Fraction(v, max));
        }
        co_await Platform::NextFrame{};
    }
    // Read again after the waits, because the slot may have been claimed meanwhile; the completed
    // test below then keeps a paid prize from being offered again.
    Challenge& done = currentChallenges[slot];
    if (panel) {
        // The loop stops before elapsed reaches duration, so the exact end value has to be set
        // here.
        setText(panel->progressionText, ProgressText(target, max));
        setFill(panel->fillTargetProgress, Fraction(static_cast<float>(target), max));
    }
    done.currentProgress = target;
    if (target == max && !done.completed) {
        done.prizeAvailable = true;
        if (panel) {
            SetShown(panel->buttonImage, true);
            SetClaimButton(panel->buttonImage.Get(), true);
            SetShown(panel->checkMark, false);
        }
    } else if (done.completed && panel) {
        SetShown(panel->buttonImage, false);
        SetShown(panel->checkMark, true);
    }
    // Runs after prizeAvailable is settled, since CheckPrizeAvailable reads that flag.
    if (ui) ui->CheckChallengesNotification();
    CheckCompleteAllGraphics();
    SaveData();
    progressAnimations[slot] = {};
}

// ---------------------------------------------------------------------------------------------------------------
// Claims

void DailyChallengesController::GetPrize(int index) {
    if (index < 0 || index >= static_cast<int>(currentChallenges.size())) return;
    Challenge& c = currentChallenges[static_cast<std::size_t>(index)];
    // Only a reached, unclaimed target pays: a stray press on a greyed-out button must not.
    if (c.IsEmpty() || c.completed || c.newProgress < c.targetProgress) return;
    GameController* controller = Controller();
    if (controller) controller->coins += CalculatePrize(c);
    // Both flags change together: prizeAvailable stops the prize being reported as waiting, while
    // completed is what blocks a second payout.
    c.prizeAvailable = false;
    c.completed = true;
    UIManager* ui = Interface();
    if (ui && static_cast<std::size_t>(index) < ui->challengePanels.size()) {
        ChallengePanel& panel = ui->challengePanels[static_cast<std::size_t>(index)];
        SetShown(panel.buttonImage, false);
        SetShown(panel.checkMark, true);
        Platform::Transform* wallet = nullptr;
        // The coins fly to the first child of the coin text's parent. If any link is missing, the
        // prize is still paid, only without the animation.
        if (Platform::Text* coinsText = ui->coinsTextLevelComplete.Get()) {
            if (Platform::Transform* parent = coinsText->transform().parent()) wallet = parent->GetChild(0);
        }
        if (SceneObject* mark = panel.checkMark.Get(); mark && wallet) {
            StartSequence(TakeCoin(&mark->transform(), wallet));
        }
    }
    CheckCompleteAll();
    // Reached once per set, since each slot can be claimed only once and the last claim completes
    // the set.
    if (allChalangesCompleted) {
        AnalyticsEvents::AllChallengesCompleted();
        if (ui) {
            if (Platform::Toggle* toggle = ui->challengeToggle.Get()) toggle->SetIsOn(true);
            SetClaimButton(ui->challengeCompleteButtonImage.Get(), true);
        }
    }
    CheckCompleteAllGraphics();
    SaveData();
    if (controller) controller->SaveProgress();
    if (ui) {
        ui->UpdateMoneyTexts();
        ui->CheckChallengesNotification();
    }
}

void DailyChallengesController::GetBonusPrize() {
    // The bonus pays once, and only for a set whose three prizes were all claimed.
    if (!allChalangesCompleted || bonusPrizeReceived) return;
    GameController* controller = Controller();
    if (controller) controller->coins += currentBonusPrize;
    // Zeroed after the payout and saved, while bonusPrizeReceived is what refuses another press
    // until ResetDay clears it.
    currentBonusPrize = 0;
    UIManager* ui = Interface();
    if (ui) {
        SetClaimButton(ui->challengeCompleteButtonImage.Get(), false);
        SetShown(ui->resetChallengesButton, true);
    }
    bonusPrizeReceived = true;
    CheckCompleteAllGraphics();
    SaveData();
    if (controller) controller->SaveProgress();
    if (ui) ui->UpdateMoneyTexts();
}

// Chooses between two layouts by bonusPrizeReceived: the missions with the bonus area, or the
// countdown with the reset button. It only reads the flags, so callers must update them first.
void DailyChallengesController::CheckCompleteAllGraphics() {
    UIManager* ui = Interface();
    if (!ui) return;
    Platform::Toggle* toggle = ui->challengeToggle.Get();
    // Set without notification, as this redraw also runs after every finished progress pass and
    // not just when the set becomes complete.
    auto setToggle = [toggle](bool on) {
        if (toggle) toggle->SetIsOnWithoutNotify(on);
    };
    SetClaimButton(ui->challengeCompleteButtonImage.Get(), allChalangesCompleted);
    setToggle(allChalangesCompleted);
    if (bonusPrizeReceived) {
        SetClaimButton(ui->challengeCompleteButtonImage.Get(), false);
        SetShown(ui->resetChallengesButton, true);
        setToggle(false);
        SetShown(ui->bonusPanel, false);
        SetShown(ui->challengePanelsContainer, false);
        SetShown(ui->challengeTimer, true);
        // Filled at once, because CheckTime updates the label only about once a second and only
        // while it is visible.
        if (Platform::Text* timer = ui->challengeTimer.Get()) timer->text = TimerText();
    } else {
        SetShown(ui->challengeTimer, false);
        SetShown(ui->resetChallengesButton, false);
        SetShown(ui->bonusPanel, true);
        SetShown(ui->challengePanelsContainer, true);
        if (allChalangesCompleted) {
            SetClaimButton(ui->challengeCompleteButtonImage.Get(), true);
            setToggle(true);
        }
    }
}

// Takes references instead of pointers because either end may be destroyed during the waits; both
// are looked up again for each coin, and the rest are dropped if one is gone.
Platform::TimedSequence DailyChallengesController::TakeCoin(Platform::Ref<Platform::Transform> from,
                                                            Platform::Ref<Platform::Transform> to) {
    GameController* controller = Controller();
    Platform::ObjectTemplate* coinTemplate = controller ? controller->coinImageTemplate : nullptr;
    if (!coinTemplate) coinTemplate = Platform::Resources::LoadTemplate("CoinImage");
    if (!coinTemplate) co_return;
    for (int k = 0; k < 5; ++k) {
        // The first coin leaves at once and the others at 0.1 s steps; with flights of 0.8 s, the
        // fifth arrives about 1.2 s after the start.
        if (k > 0) co_await Platform::WaitSeconds{0.1f};
        Platform::Transform* first = from.Get();
        Platform::Transform* second = to.Get();
        if (!first || !second) co_return;
        SceneObject& coin = Platform::Instantiate(*coinTemplate, &first->gameObject());
        if (auto* rect = coin.GetComponent<Platform::RectTransform>()) rect->SetAnchoredPosition({0.f, 0.f});
        coin.transform().SetParent(second, true);
        coin.transform().SetLocalRotation(Platform::Quat(1.f, 0.f, 0.f, 0.f));
        const Platform::Vec3 target = second->localPosition();
        // The coin may be destroyed along with its parent before the tween ends, so the callback
        // looks it up again before destroying it.
        Platform::Ref<SceneObject> flying(&coin);
        Platform::Tween::LocalMove(coin.transform(), {target.x, target.y, 0.f}, 0.8f)
            .SetEase(Platform::Ease::InOutSine)
            .OnComplete([flying] {
                if (SceneObject* c = flying.Get()) Platform::Destroy(c);
            });
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Saved keys

void DailyChallengesController::SaveData() const {
    SaveStore& store = SaveStore::Current();
    // Held until the function returns, so that the six writes below fall within one batch.
    auto batch = store.BeginBatch();
    nlohmann::json set = nlohmann::json::array();
    for (const Challenge& c : currentChallenges) set.push_back(ToJson(c));
    const auto file = SaveKeys::challengesFile;
    store.SaveRecordJson(SaveKeys::currentChallenges, set.dump(), file);
    store.Save(SaveKeys::currentChallenge, currentChallenge, file);
    store.Save(SaveKeys::currentTier, currentTier, file);
    store.Save(SaveKeys::currentBonusPrize, currentBonusPrize, file);
    store.Save(SaveKeys::allChalangesCompleted, allChalangesCompleted, file);
    store.Save(SaveKeys::bonusPrizeReceived, bonusPrizeReceived, file);
}

void DailyChallengesController::LoadData() {
    SaveStore& store = SaveStore::Current();
    const auto file = SaveKeys::challengesFile;
    // A missing key keeps the member's present value, so a first run starts with the defaults.
    currentChallenge = store.Load(SaveKeys::currentChallenge, currentChallenge, file);
    currentTier = std::max(0, store.Load(SaveKeys::currentTier, currentTier, file));
    currentBonusPrize = std::max(0, store.Load(SaveKeys::currentBonusPrize, currentBonusPrize, file));
    allChalangesCompleted = store.Load(SaveKeys::allChalangesCompleted, allChalangesCompleted, file);
    bonusPrizeReceived = store.Load(SaveKeys::bonusPrizeReceived, bonusPrizeReceived, file);
    if (store.Exists(SaveKeys::resetTime, file)) {
        resetTime = store.Load(SaveKeys::resetTime, Platform::DateTime{}, file);
    } else {
        resetTime.reset();  // the countdown finds no time left and draws a new set
    }
    if (!store.Exists(SaveKeys::currentChallenges, file)) {
        // Draws from the position and tier loaded above, which is why those are read first; the
        // draw also sets the deadline.
        UpdateChallanges();
        return;
    }
    const std::string text = store.LoadRecordJson(SaveKeys::currentChallenges, "[]", file);
    // With exceptions switched off, broken text yields a discarded value that is not an array, so
    // it takes the damaged path below.
    const nlohmann::json set = nlohmann::json::parse(text, nullptr, false);
    std::array<Challenge, 3> loaded{};
    bool valid = set.is_array() && set.size() == loaded.size();
    // Records go into a separate array and replace the live set only if all three are valid; one
    // bad record rejects the set, since the bonus belongs to the three together.
    for (std::size_t i = 0; valid && i < loaded.size(); ++i) {
        std::optional<Challenge> c = FromJson(set[i]);
        if (c) loaded[i] = *c;
        valid = c.has_value();
    }
    if (!valid) {
        Platform::Log::Error("daily challenges: the saved set is damaged (", text, "); a new set is drawn");
        UpdateChallanges();
        return;
    }
    currentChallenges = loaded;
}

// gameController is the only object reference kept as a member, so it is the only one to remap.
void DailyChallengesController::RemapRefs(const Platform::CloneMap& map) { map.Remap(gameController); }

}  // namespace Tavrix
