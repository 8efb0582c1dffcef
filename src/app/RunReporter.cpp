/*
 * Turns changes in the game's state into lines of text by comparing each frame with flags and
 * copies kept from the frame before. EndOfFrame drives it: it settles a finished level, reports
 * the daily systems and purchases, then follows the attempt on screen from ready to crash or
 * completion. The lines about an attempt hang on flags that go up when the line is printed and
 * come down when the level object changes, so the order of the checks matters. Without a
 * controller or an output stream nothing is tracked.
 */
#include "app/RunReporter.h"

#include <algorithm>
#include <utility>

#include "car/CarController.h"
#include "challenges/DailyChallengesController.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "passengers/ClientController.h"
#include "platform/core/Core.h"
#include "rewards/DailyRewards.h"
#include "ui/UIManager.h"

namespace Tavrix::App {

using namespace Platform;

void RunReporter::EndOfFrame() {
    GameController* gc = GameController::Instance();
    if (!gc || !out) return;
    std::ostream& o = *out;
    const int level = gc->DisplayLevel();

    // completed outlives the level object and comes down only here, once the level index differs
    // from the one that was completed. Completing level 4 counts nothing until gc->level is no
    // longer 4.
    if (completed && gc->level != completedLevel) {
        // NextLevel has run: the finished level's progress is saved.
        completed = false;
        ++finished;
    }

    ReportDailySystems(o);
    ReportPurchases(o, level);

    SceneObject* levelObj = gc->currentLevel.Get();
    if (!levelObj) return;
    UIManager* ui = gc->uIManager.Get();
    const bool placingNow = static_cast<bool>(gc->setCarDistance);
    if (levelObj->handle() != levelObject) {
        levelObject = levelObj->handle();
        // A level rebuilt from the game-over screen is a restart; one rebuilt behind a revive is the same attempt
        // going on, and its clients keep their state.
        if (gameOverShown && !placingNow) {
            // attemptLevel still holds the level of the previous level object: the same index
            // means a restart, another one a skip.
            if (gc->level == attemptLevel) {
                ++restarted;
                o << "level " << level << ": restarted\n";
            } else {
                o << "level " << level << ": reached by skipping the level before\n";
            }
        }
        // These described the old attempt and may be reset only after the test above has read
        // them. completed is left alone, since it waits for the level index to change.
        attemptLevel = gc->level;
        announced = riding = crashed = offered = gameOverShown = false;
        if (!placingNow) clientState.clear();
    }
    CarController* car = gc->currentCar ? gc->currentCar->GetComponent<CarController>() : nullptr;

    // placing holds last frame's value of placingNow, so this is true on the frame the
    // repositioning ends, when trs->distance is where the car was put. It relies on placing being
    // updated afterwards.
    if (placing && !placingNow && car && car->trs) {
        ++revived;
        o << "level " << level << ": revived, back on the road at " << static_cast<int>(car->trs->distance)
          << " (crash at " << static_cast<int>(gc->reviveDistance) << ")\n";
        // The ride goes on without a start press: the revived car is riding already.
        announced = riding = true;
    }
    placing = placingNow;
    // The car placed by a revive drives behind the loading cover: its ride goes on, it does not start.
    if (placingNow) riding = true;
    // offered stays up for the rest of the attempt, so that a game-over screen following it counts
    // as a declined revive.
    if (ui && ui->revivePanel && ui->revivePanel->activeInHierarchy()) {
        if (!offered) o << "level " << level << ": revive offered\n";
        offered = true;
    }
    if (ui && ui->gameOverCanvas && ui->gameOverCanvas->activeInHierarchy() && !gameOverShown) {
        gameOverShown = true;
        if (offered) {
            ++skipped;
            o << "level " << level << ": revive skipped\n";
        }
        o << "level " << level << ": game over screen (" << gc->crashesPerLevel
          << (gc->crashesPerLevel == 1 ? " crash" : " crashes") << " this level)\n";
    }

    // The line waits until the car is initialized and the start button is on screen. A revived car
    // has announced set already and gets no second line.
    if (!announced && !placingNow && car && car->initialized && ui && ui->startButton &&
        ui->startButton->activeInHierarchy()) {
        announced = true;
        std::string name;
        // gc->level counts from 1, so level 3 reads levels[2]; an index outside the list leaves
        // the name empty.
        if (gc->level >= 1 && gc->level <= static_cast<int>(gc->levels.size())) {
            name = gc->levels[static_cast<std::size_t>(gc->level - 1)].name;
        }
        const LevelManager* manager = levelObj->GetComponent<LevelManager>();
        o << "level " << level << " ready: " << name << " (" << (manager ? manager->checkpoints.size() : 0)
          << " clients, wallet " << gc->coins << ")\n";
        const int carIndex = gc->isInTryMode ? gc->currentTryCar : gc->currentCarIndex;
        if (carIndex >= 0 && carIndex < static_cast<int>(gc->cars.size())) {
            o << "level " << level << ": driving " << gc->cars[static_cast<std::size_t>(carIndex)].name
              << ", upgrades speed " << gc->speedUpgradeLevel << " brake " << gc->brakeUpgradeLevel << " acceleration "
              << gc->accelerationUpgradeLevel << "\n";
        }
        // At once, not when the buffer fills: scripts that stop or measure the run go by this line.
        o.flush();
    }
    if (!car) return;
    if (car->active && !riding) {
        riding = true;
        o << "level " << level << ": ride started\n";
    }
    if (car->crashed && !crashed) {
        crashed = true;
        o << "level " << level << ": crashed into " << car->lastHitDescription() << " at "
          << static_cast<int>(car->crashDistance) << " m\n";
    }
    // Never shrunk within an attempt: a revived car learns its clients only when its ride goes on again.
    if (clientState.size() < car->clientControllers.size()) clientState.resize(car->clientControllers.size(), 0);
    for (std::size_t i = 0; i < car->clientControllers.size(); ++i) {
        ClientController* client = car->clientControllers[i].Get();
        if (!client) continue;
        // Within an attempt the state only goes up, so a client gets one pickup and one drop-off
        // line at most. One first seen finished and no longer moving skips the pickup line and
        // goes straight to 2.
        if (clientState[i] == 0 && client->isMoving) {
            clientState[i] = 1;
            o << "level " << level << ": picked up client " << i + 1 << " of " << car->clientControllers.size()
              << "\n";
        }
        if (clientState[i] < 2 && client->isFinished) {
            clientState[i] = 2;
            o << "level " << level << ": dropped off client " << i + 1 << ": " << client->rideStars
              << (client->rideStars == 1 ? " star" : " stars") << ", fare " << client->rideFare << "\n";
        }
    }
    if (!completed && ui && ui->levelCompletePanel && ui->levelCompletePanel->activeInHierarchy()) {
        completed = true;
        completedLevel = gc->level;
        o << "level " << level << " complete: wallet " << gc->coins << "\n";
    }
}

// Claims are remembered per challenge set, and each is printed on the frame its flag is first seen
// true. Calendar claims come in through a listener instead and wait in calendarClaims.
void RunReporter::ReportDailySystems(std::ostream& o) {
    GameController* gc = GameController::Instance();
    if (DailyChallengesController* challenges = gc->DailyChallenges();
        challenges && !challenges->currentChallenges[0].IsEmpty()) {
        std::string set;
        for (const Challenge& c : challenges->currentChallenges) {
            set += (set.empty() ? "" : ", ") + DailyChallengesController::GetChallengeName(c);
        }
        // The reset time is part of the compared text, so the same challenges with a new deadline
        // count as a new set and renew the claim flags.
        if (challenges->resetTime) set += " (until " + challenges->resetTime->ToIso() + ")";
        if (set != challengeSet) {
            challengeSet = set;
            challengeClaimed.assign(challenges->currentChallenges.size(), false);
            // Challenges already completed when the set is first seen are marked as claimed, as is
            // the bonus, so claims made before that are not printed.
            for (std::size_t i = 0; i < challengeClaimed.size(); ++i) {
                challengeClaimed[i] = challenges->currentChallenges[i].completed;
            }
            bonusClaimed = challenges->bonusPrizeReceived;
            o << "daily challenges: " << set << "\n";
        }
        for (std::size_t i = 0; i < challengeClaimed.size(); ++i) {
            const Challenge& c = challenges->currentChallenges[i];
            if (c.completed && !challengeClaimed[i]) {
                challengeClaimed[i] = true;
                o << "challenge prize claimed: " << DailyChallengesController::GetChallengeName(c) << ", "
                  << challenges->CalculatePrize(c) << ", wallet " << gc->coins << "\n";
            }
        }
        if (challenges->bonusPrizeReceived && !bonusClaimed) {
            bonusClaimed = true;
            o << "challenge bonus claimed: wallet " << gc->coins << "\n";
        }
    }
    // The calendar may not exist in the first frames, so this is tried until the listener has been
    // attached once. The listener keeps a pointer to this reporter, which therefore has to live as
    // long as claims can be raised.
    if (!calendarHeard) {
        if (RewardSystem::DailyRewards* calendar = RewardSystem::DailyRewards::instance()) {
            calendarHeard = true;
            calendar->onClaimPrize.AddListener([this](int day) { calendarClaims.push_back(day); });
        }
    }
    // The listener only stores the day; the line is written here at the end of a frame, with the
    // reward looked up by day. If the calendar is gone by then, a default Reward stands in.
    for (int day : calendarClaims) {
        const RewardSystem::DailyRewards* calendar = RewardSystem::DailyRewards::instance();
        const RewardSystem::Reward reward = calendar ? calendar->GetReward(day) : RewardSystem::Reward{};
        o << "daily reward claimed: day " << day;
        if (reward.getMoney) o << ", " << reward.rewardMoney << " cash";
        if (reward.getCar) o << ", car " << reward.rewardCarIndex;
        o << "\n";
    }
    calendarClaims.clear();
}

// Takes a snapshot of what the player owns, swaps it with the last frame's and prints the
// differences. The caller must have checked that the controller exists. The first call only stores
// the snapshot, so what the player already owned is not reported as bought.
void RunReporter::ReportPurchases(std::ostream& o, int level) {
    GameController* gc = GameController::Instance();
    UIManager* ui = gc ? gc->uIManager.Get() : nullptr;
    Belongings now;
    now.known = true;
    now.coins = gc->coins;
    now.speed = gc->speedUpgradeLevel;
    now.brake = gc->brakeUpgradeLevel;
    now.acceleration = gc->accelerationUpgradeLevel;
    now.carsLocked = gc->carsLocked;
    now.colours = gc->carsCurrentColorIndex;
    now.drawing = ui && ui->buyRandomCarCoroutine;
    now.currentCar = gc->currentCarIndex;
    now.giftIndex = gc->currentGiftIndex;
    // A deal is on offer once its card has picked the car.
    now.dealShown = ui && ui->dealCanvas && ui->dealCanvas->activeInHierarchy() && gc->currentDealIndex >= 0 &&
                    gc->currentDealIndex < static_cast<int>(gc->deals.size()) &&
                    gc->deals[static_cast<std::size_t>(gc->currentDealIndex)].carPicked;
    Belongings before = std::exchange(belongings, now);
    if (!before.known) return;
    // A purchase is paid in the frame it is made; what left the wallet then is its price (0: a video paid).
    const int paid = std::max(0, before.coins - now.coins);
    auto line = [&]() -> std::ostream& { return o << "level " << level << ": "; };
    const std::pair<const char*, std::pair<int, int>> tracks[] = {
        {"speed", {before.speed, now.speed}},
        {"brake", {before.brake, now.brake}},
        {"acceleration", {before.acceleration, now.acceleration}},
    };
    for (const auto& [track, levels] : tracks) {
        if (levels.second > levels.first) {
            line() << "bought " << track << " upgrade level " << levels.second << " for " << paid << ", wallet "
                   << now.coins << "\n";
        }
    }
    // The index points one past the gift just earned, so going from 2 to 3 means gifts[2]. If it
    // moves further in one frame, only the last gift is named.
    if (now.giftIndex > before.giftIndex && now.giftIndex - 1 < static_cast<int>(gc->gifts.size())) {
        const RewardSystem::Gift& gift = gc->gifts[static_cast<std::size_t>(now.giftIndex - 1)];
        line() << "gift of level " << gift.level << " earned:";
        if (gift.reward.getMoney) o << " " << gift.reward.rewardMoney << " cash";
        if (gift.reward.getCar && gift.reward.rewardCarIndex >= 0 &&
            gift.reward.rewardCarIndex < static_cast<int>(gc->cars.size())) {
            o << (gift.reward.getMoney ? " and" : "") << " the car "
              << gc->cars[static_cast<std::size_t>(gift.reward.rewardCarIndex)].name;
        }
        o << "\n";
    }
    if (now.dealShown && !before.dealShown) {
        const int index = gc->currentDealIndex;
        line() << "deal offered";
        if (index >= 0 && index < static_cast<int>(gc->deals.size())) {
            const RewardSystem::Deal& deal = gc->deals[static_cast<std::size_t>(index)];
            if (deal.carIndex >= 0 && deal.carIndex < static_cast<int>(gc->cars.size())) {
                o << ": " << gc->cars[static_cast<std::size_t>(deal.carIndex)].name;
            }
            o << " at " << deal.discount << "% off";
        }
        // ui needs no check here: dealShown is true only if it exists.
        if (ui->dealPriceText) o << " for " << ui->dealPriceText->text;
        o << ", wallet " << now.coins << "\n";
    }
    if (now.drawing && !before.drawing) line() << "random car draw for " << paid << ", wallet " << now.coins << "\n";
    // A lock that goes from nonzero to 0 is a new car. The lists are walked to the shortest
    // length, so an entry with no earlier value is not compared.
    for (std::size_t i = 0; i < now.carsLocked.size() && i < before.carsLocked.size() && i < gc->cars.size(); ++i) {
        if (before.carsLocked[i] != 0 && now.carsLocked[i] == 0) {
            line() << "new car " << gc->cars[i].name;
            // A drawn car was paid for when its draw began.
            if (paid > 0) o << " for " << paid;
            o << ", wallet " << now.coins << "\n";
        }
    }
    for (std::size_t i = 0; i < now.colours.size() && i < before.colours.size() && i < gc->cars.size(); ++i) {
        if (before.colours[i] != now.colours[i]) {
            line() << "painted " << gc->cars[i].name << " in colour " << now.colours[i] << " for " << paid
                   << ", wallet " << now.coins << "\n";
        }
    }
}

}  // namespace Tavrix::App
