/*
 * Runs the test-drive garage: a batch of car entries, the drive and its cooldown, and the offer to
 * buy the car afterwards. A batch is a row of carsList holding car indices; the marks, buttons and
 * dummies are parallel lists indexed by entry, so they must be rebuilt together. Level changes
 * move to the next batch, a crash strikes the driven entry, and a purchase unlocks the car and
 * refreshes the garage. The cooldown is a saved deadline watched by one sequence. Batch, marks and
 * deadline go through the save store.
 */
#include "testdrive/TestdriveController.h"

#include <algorithm>
#include <cmath>

#include "ads/AnalyticsEvents.h"
#include "car/CarController.h"
#include "game/GameController.h"
#include "persistence/RemoteConfigUtils.h"
#include "persistence/SaveKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/storage/SaveStore.h"
#include "platform/widgets/Image.h"
#include "ui/Car.h"
#include "ui/UIManager.h"
#include "ui/Visibility.h"

namespace Tavrix {
namespace {

using Platform::SaveStore;
using Platform::SceneObject;

// Cars are numbered in blocks of nine per category: car 20 is in category 2, which holds cars 18
// to 26.
constexpr int kCarsPerCategory = 9;
// However many drives a day sees, one cooldown never outlasts the day (the day's reset starts them over anyway).
constexpr double kLongestCooldownMinutes = 24.0 * 60.0;
const Platform::Vec3 kShowcasePosition{0.f, 501.f, 0.f};

// The shop's selected car, once the garage has one.
template <class U>
int ShopSelectedCar(const U* ui) {
    // Decided at compile time from the type, so this builds whether or not U has the member; -1
    // stands for no selection.
    if constexpr (requires { ui->currentSelectedCar; }) {
        return ui ? ui->currentSelectedCar : -1;
    } else {
        return -1;
    }
}
template <class U>
void ShowBoughtCarInGarage(U* ui, int car) {
    if constexpr (requires {
                      ui->SelectCar(car);
                      ui->CheckCarsButtons(car);
                  }) {
        if (!ui) return;
        ui->SelectCar(car);
        ui->CheckCarsButtons(car);
    }
}

Platform::Transform* ChildNamed(SceneObject& object, std::string_view name) { return object.transform().Find(name); }

}  // namespace

// Falls back to the global instance, so methods called before Start has filled the reference still
// find the controller.
GameController* TestdriveController::Controller() const {
    return gameController ? gameController.Get() : GameController::Instance();
}

// The order matters: the timer text is cleared and the default wait read before LoadData, which
// may start a countdown that uses both.
void TestdriveController::Start() {
    if (!gameController) gameController = GameController::Instance();
    if (!subscribed) {
        subscribed = true;
        // The callbacks hold a reference instead of a raw pointer, so a call that arrives after
        // this component is gone does nothing.
        Platform::Ref<TestdriveController> self(this);
        nextLevelToken = GameController::OnNextLevel.Subscribe([self] {
            if (TestdriveController* t = self.Get()) t->CheckLevel();
        });
        offerToken = GameController::CheckForTestdriveOffer.Subscribe([self] {
            if (TestdriveController* t = self.Get()) t->OpenBuyTestdrive();
        });
        crashToken = CarController::OnCrashed.Subscribe([self] {
            if (TestdriveController* t = self.Get()) t->OnCarCrashed();
        });
    }
    ShowTimer("");
    if (GameController* controller = Controller()) defaultWaitTime = controller->testDriveTimerWaitTime;
    LoadData();
    if (Platform::Transform* turntable = carDummyContainer.Get()) {
        // Each loop adds another 180 degrees in 14 s, so a full turn takes 28 s; incremental
        // looping keeps it from jumping back.
        turntableSpin =
            Platform::Sequence::Create()
                .Append(
                    Platform::Tween::LocalRotate(*turntable, {0.f, 0.f, 180.f}, 14.f).SetEase(Platform::Ease::Linear))
                .SetLoops(-1, Platform::LoopType::Incremental);
    }
    if (Platform::Text* price = buyRewardedPriceButtonText.Get()) {
        if (Platform::Transform* button = price->transform().parent()) {
            // Four yoyo legs of 0.1 s make two swells and end at the starting scale; with the
            // pause of 1 s a round takes 1.4 s.
            priceButtonPulse = Platform::Sequence::Create()
                                   .AppendInterval(1.f)
                                   .Append(Platform::Tween::Scale(*button, {1.05f, 1.05f, 1.f}, 0.1f)
                                               .SetLoops(4, Platform::LoopType::Yoyo))
                                   .SetLoops(-1);
        }
    }
}

// Does nothing if Start never subscribed, as the tokens would then name no subscription.
void TestdriveController::OnDestroy() {
    if (!subscribed) return;
    GameController::OnNextLevel.Unsubscribe(nextLevelToken);
    GameController::CheckForTestdriveOffer.Unsubscribe(offerToken);
    CarController::OnCrashed.Unsubscribe(crashToken);
    subscribed = false;
}

// ---------------------------------------------------------------------------------------------------------------
// Batches

const Car* TestdriveController::EntryCar(int entry) const {
    // A null answer covers both an entry without a car and a missing controller, so callers need a
    // single test.
    const int car = EntryCarIndex(entry);
    const GameController* controller = Controller();
    return car >= 0 && controller ? &controller->cars[static_cast<std::size_t>(car)] : nullptr;
}

// Goes from an entry (a place in the current batch) to a car (an index into the controller's
// cars). With a current row of 4, 12, 30, entry 1 is car 12. The batch, the entry and the car are
// each range checked, and -1 is the answer for all failures, so a result of 0 or more also means
// that the controller exists.
int TestdriveController::EntryCarIndex(int entry) const {
    const GameController* controller = Controller();
    if (!controller || currentBatch < 0 || currentBatch >= static_cast<int>(carsList.size())) return -1;
    const std::vector<int>& row = carsList[static_cast<std::size_t>(currentBatch)];
    if (entry < 0 || entry >= static_cast<int>(row.size())) return -1;
    const int car = row[static_cast<std::size_t>(entry)];
    return car >= 0 && car < static_cast<int>(controller->cars.size()) ? car : -1;
}

// An entry can be driven while its car is still locked and the entry has not been struck. A car
// beyond carsLocked counts as not locked, and an entry beyond the marks as not struck.
bool TestdriveController::EntryOffered(int entry) const {
    const int car = EntryCarIndex(entry);
    if (car < 0) return false;
    const GameController* controller = Controller();
    const bool locked = static_cast<std::size_t>(car) < controller->carsLocked.size() &&
                        controller->carsLocked[static_cast<std::size_t>(car)] != 0;
    const bool struck =
        static_cast<std::size_t>(entry) < currentBatchCarsDisabled.size() && currentBatchCarsDisabled[entry];
    return locked && !struck;
}

// Makes a batch ready to show by replacing cars the player already owns with random locked ones of
// the same category. The row is edited in place and saved, so the choice survives a restart.
std::vector<int>& TestdriveController::GetCarBatch(int batch) {
    // Gives callers something to refer to for a batch out of range; it is emptied each time in
    // case an earlier caller added to it.
    static std::vector<int> none;
    if (batch < 0 || batch >= static_cast<int>(carsList.size())) {
        none.clear();
        return none;
    }
    std::vector<int>& row = carsList[static_cast<std::size_t>(batch)];
    GameController* controller = Controller();
    // Without a controller the count is 0, so no entry gets past the range test and the lambda
    // below never touches a null controller.
    const int carCount = controller ? static_cast<int>(controller->cars.size()) : 0;
    auto locked = [&](int car) {
        return static_cast<std::size_t>(car) < controller->carsLocked.size() &&
               controller->carsLocked[static_cast<std::size_t>(car)] != 0;
    };
    // Turned off once a category has no locked car left; the remaining entries of the row then
    // become -1 as well.
    bool filling = true;
    for (int& entry : row) {
        if (!filling || entry < 0 || entry >= carCount) {
            // No car: past the car list, or after a category ran out of locked cars. Shown as none.
            if (entry >= carCount)
                Platform::Log::Error("test drive: batch ", batch, " names car ", entry,
                                     ", which the car list does not have");
            entry = -1;
            continue;
        }
        if (locked(entry)) continue;
        // Cars from 36 up are replaced from category 0. An owned car 12 gives category 1, so its
        // candidates are the locked cars among 9 to 17.
        const int category = entry < 4 * kCarsPerCategory ? entry / kCarsPerCategory : 0;
        std::vector<int> candidates;
        for (int car = category * kCarsPerCategory; car < (category + 1) * kCarsPerCategory && car < carCount; ++car) {
            if (locked(car)) candidates.push_back(car);
        }
        if (candidates.empty()) {
            entry = -1;
            filling = false;
            continue;
        }
        entry = candidates[static_cast<std::size_t>(Platform::Random::Range(0, static_cast<int>(candidates.size())))];
    }
    SaveData();
    return row;
}

// Entries without a car are kept as null, so that place i here matches place i in the row and in
// the marks. The pointers lead into the controller's car list and hold only while that list is not
// resized.
void TestdriveController::RebuildBatchCars() {
    currentBatchCars.clear();
    const int entries = currentBatch >= 0 && currentBatch < static_cast<int>(carsList.size())
                            ? static_cast<int>(carsList[static_cast<std::size_t>(currentBatch)].size())
                            : 0;
    for (int i = 0; i < entries; ++i) currentBatchCars.push_back(EntryCar(i));
    // Marks saved for another batch length (a changed configuration) are fitted to this one.
    currentBatchCarsDisabled.resize(currentBatchCars.size(), false);
    currentBatchCarsUsed.resize(currentBatchCars.size(), false);
}

// Takes its length from currentBatchCars, so it has to follow RebuildBatchCars.
void TestdriveController::ResetBatchMarks() {
    currentBatchCarsDisabled.assign(currentBatchCars.size(), false);
    currentBatchCarsUsed.assign(currentBatchCars.size(), false);
}

// Strikes the entries whose car is owned by now. It only sets marks and never clears them, so
// entries struck after a crash stay struck.
void TestdriveController::CheckCarsAvailability() {
    for (int i = 0; i < static_cast<int>(currentBatchCars.size()); ++i) {
        const int car = EntryCarIndex(i);
        if (car < 0) continue;
        // The index above was valid, so the controller is known to exist here.
        const GameController* controller = Controller();
        if (static_cast<std::size_t>(car) < controller->carsLocked.size() && controller->carsLocked[car] == 0) {
            currentBatchCarsDisabled[static_cast<std::size_t>(i)] = true;
        }
    }
    SaveData();
}

void TestdriveController::CheckLevel() {
    GameController* controller = Controller();
    if (!controller || carsList.empty()) return;
    const int level = controller->level;
    // From level 1 up this lets through levels 1, 16 and 31 only.
    if (level > 40 || (level - 1) % 15 != 0) return;
    // The batch index never runs past the last batch: the last one stays on offer.
    currentBatch = level == 1 ? 0 : std::min(currentBatch + 1, static_cast<int>(carsList.size()) - 1);
    // The row is filled before the car list is rebuilt from it, and the marks are cleared before
    // owned cars are struck again.
    GetCarBatch(currentBatch);
    RebuildBatchCars();
    ResetBatchMarks();
    CheckCarsAvailability();
    UpdateGarage();
    SaveData();
}

// ---------------------------------------------------------------------------------------------------------------
// Garage

void TestdriveController::UpdateGarage() {
    // Everything is destroyed and built anew, so the selection also starts over at the first entry
    // on offer.
    ClearGarage();
    InitializeGarage();
    SaveData();
}

void TestdriveController::ClearGarage() {
    GameController* controller = Controller();
    if (Platform::Transform* target = controller ? controller->garageTestdriveTarget.Get() : nullptr) {
        // Counts down, so the remaining indices stay right even if a destroyed child leaves the
        // list at once.
        for (int i = target->childCount() - 1; i >= 0; --i) Platform::Destroy(&target->GetChild(i)->gameObject());
    }
    for (auto& button : carButtonControllers) {
        if (SceneObject* b = button.Get()) Platform::Destroy(b);
    }
    carButtonControllers.clear();
    carDummies.clear();
}

// Builds one dummy and one button per entry, then selects the first entry that can be driven. It
// only forgets the old references and destroys nothing, so an existing garage must go through
// ClearGarage first.
void TestdriveController::InitializeGarage() {
    GameController* controller = Controller();
    UIManager* ui = controller ? controller->uIManager.Get() : nullptr;
    Platform::ObjectTemplate* buttonTemplate = ui ? ui->carButtonTestdriveTemplate : nullptr;
    Platform::Transform* target = controller ? controller->garageTestdriveTarget.Get() : nullptr;
    carButtonControllers.clear();
    carDummies.clear();
    for (int i = 0; i < static_cast<int>(currentBatchCars.size()); ++i) {
        const Car* car = EntryCar(i);
        SceneObject* dummy = nullptr;
        // A target is only found through the controller, so the controller can be used below
        // without another check.
        if (car && car->dummyTemplate && target) {
            dummy = &Platform::Instantiate(*car->dummyTemplate, &target->gameObject());
            // Dummies start hidden; SelectCar shows the one that is chosen.
            dummy->SetActive(false);
            if (controller->lockedCarMaterial) {
                for (Platform::Renderer* r : dummy->GetComponentsInChildren<Platform::Renderer>(true)) {
                    // Slot 0 is set even when a renderer reports no materials.
                    for (int slot = 0; slot < std::max(1, r->materialCount()); ++slot) {
                        r->SetMaterial(controller->lockedCarMaterial, slot);
                    }
                }
            }
        }
        // Added even when null, to keep the list in step with the entries; the buttons below
        // follow the same rule.
        carDummies.emplace_back(dummy);
        SceneObject* button = nullptr;
        if (buttonTemplate && carButtonsContainer) {
            button = &Platform::Instantiate(*buttonTemplate, &carButtonsContainer->gameObject());
            button->name = "TestdriveCar" + std::to_string(i);
            if (auto* b = button->GetComponent<Platform::Button>()) {
                // The entry number is captured by value, so each button keeps its own after the
                // loop moves on.
                b->onClick.AddListener(this, [i](TestdriveController& t) { t.SelectCar(i); });
            }
            if (Platform::Transform* picture = ChildNamed(*button, "CarImage")) {
                if (auto* image = picture->gameObject().GetComponent<Platform::Image>()) {
                    // An entry of no car shows an empty frame.
                    image->SetEnabled(car != nullptr);
                    if (car) {
                        if (car->carSprite) image->sprite = car->carSprite;
                        // Tinting the picture black leaves a silhouette for a car that is owned or
                        // struck.
                        image->color = EntryOffered(i) ? Platform::Color::White() : Platform::Color::Black();
                    }
                }
            }
            if (Platform::Transform* frame = ChildNamed(*button, "HighlightUnlocked"))
                frame->gameObject().SetActive(false);
            if (Platform::Transform* lock = ChildNamed(*button, "LockIcon"))
                lock->gameObject().SetActive(car != nullptr);
        }
        carButtonControllers.emplace_back(button);
    }
    // Cleared first, so that with nothing to offer no earlier selection remains for the try button
    // to drive.
    selectedCarIndex = -1;
    selectedCar = -1;
    for (int i = 0; i < static_cast<int>(currentBatchCars.size()); ++i) {
        if (EntryOffered(i)) {
            SelectCar(i);
            return;
        }
    }
    // Reached only when no entry can be driven: the button is switched off and the name emptied.
    if (Platform::Button* button = tryButton.Get()) button->interactable = false;
    if (Platform::Text* name = currentCarName.Get()) name->text.clear();
}

// Moves the highlight and the visible dummy to one entry. A struck or owned car can still be
// looked at; only the try button is held back.
void TestdriveController::SelectCar(int carNr) {
    // An entry of no car has nothing to show or drive.
    if (!EntryCar(carNr)) return;
    for (int i = 0; i < static_cast<int>(carButtonControllers.size()); ++i) {
        SceneObject* button = carButtonControllers[static_cast<std::size_t>(i)].Get();
        if (Platform::Transform* frame = button ? ChildNamed(*button, "HighlightUnlocked") : nullptr) {
            frame->gameObject().SetActive(i == carNr);
        }
        if (SceneObject* dummy = i < static_cast<int>(carDummies.size()) ? carDummies[i].Get() : nullptr) {
            dummy->SetActive(i == carNr);
            if (i == carNr) dummy->transform().SetPosition(kShowcasePosition);
        }
    }
    // During a cooldown the button is left alone, as SetTryButtons decides it when the wait ends.
    if (testDriveAvailable) {
        if (Platform::Button* button = tryButton.Get()) button->interactable = EntryOffered(carNr);
    }
    // Both numbers are kept: the entry is needed for the marks, the car for the price and the
    // purchase.
    selectedCarIndex = carNr;
    selectedCar = EntryCarIndex(carNr);
    if (Platform::Text* name = currentCarName.Get()) name->text = EntryCar(carNr)->name;
}

// ---------------------------------------------------------------------------------------------------------------
// A drive and its cooldown

void TestdriveController::TryCarButton() {
    // The conditions are checked again here and not left to the button's state. No cooldown begins
    // on this path; DisableTestDrive starts it.
    GameController* controller = Controller();
    if (!controller || !testDriveAvailable || !EntryOffered(selectedCarIndex)) return;
    // The car and the request flag are set before the video is asked for, so anything that runs
    // inside that call already sees them.
    controller->currentTryCar = selectedCar;
    controller->testDriveRequested = true;
    AnalyticsEvents::TryCarRequested();
    controller->ShowRewardedVideo("TryCar");
}

// Starts a drive from the shop, but only if the shop's car is also an entry on offer in the
// current batch; otherwise nothing happens.
void TestdriveController::TryCarShopButton() {
    GameController* controller = Controller();
    if (!controller || !testDriveAvailable) return;
    const int shopCar = ShopSelectedCar(controller->uIManager.Get());
    for (int i = 0; i < static_cast<int>(currentBatchCars.size()); ++i) {
        // The sign test matters because -1 means no shop car and is also what EntryCarIndex gives
        // for an empty entry.
        if (shopCar >= 0 && EntryCarIndex(i) == shopCar && EntryOffered(i)) {
            selectedCarIndex = i;
            selectedCar = shopCar;
            controller->currentTryCar = shopCar;
            controller->testDriveRequested = true;
            AnalyticsEvents::TryCarRequested();
            controller->ShowRewardedVideo("TryCar");
            return;
        }
    }
}

// The part added to the default doubles with each try. With a default of 5, tries 1, 2, 3 and 4
// wait 6, 7, 9 and 13 minutes; try 12 would give 2053 and is cut to 1440. A default of zero or
// less means no wait at all.
double TestdriveController::CooldownMinutes() const {
    if (defaultWaitTime <= 0) return 0.0;
    return std::min(std::pow(2.0, triesCount - 1) + defaultWaitTime, kLongestCooldownMinutes);
}

// Starts the cooldown. The flag must drop before the countdown starts, because CheckTime reads it
// to tell a fresh cooldown from one loaded from the save.
void TestdriveController::DisableTestDrive() {
    testDriveAvailable = false;
    const Platform::DateTime now = Platform::Clock::Now();
    nextTime = now.AddSeconds(CooldownMinutes() * 60.0);
    // Saved right away, so closing the game does not lose the wait.
    SaveStore::Current().Save(SaveKeys::nextTime, *nextTime);
    StartCountdown();
}

// A wait already running keeps its deadline; only later cooldowns are computed from the new count.
void TestdriveController::ResetDay() { triesCount = 0; }

// The old sequence is stopped first, so that a single loop writes the timer and the buttons.
void TestdriveController::StartCountdown() {
    StopSequence(countdown);
    countdown = StartSequence(CheckTime());
}

void TestdriveController::SetTryButtons(bool enabled) {
    GameController* controller = Controller();
    UIManager* ui = controller ? controller->uIManager.Get() : nullptr;
    // At the end of the wait the selected entry must still be drivable: struck and owned cars stay unavailable.
    if (Platform::Button* button = tryButton.Get()) button->interactable = enabled && EntryOffered(selectedCarIndex);
    // The shop's button follows the flag alone, since TryCarShopButton checks its car itself when
    // pressed.
    if (SceneObject* shopButton = ui ? ui->testDriveButton.Get() : nullptr) {
        if (auto* b = shopButton->GetComponent<Platform::Button>()) b->interactable = enabled;
    }
}

// Writes the same text to the garage and the shop timer; an empty string blanks both.
void TestdriveController::ShowTimer(const std::string& text) {
    if (Platform::Text* timer = timerText.Get()) timer->text = text;
    GameController* controller = Controller();
    UIManager* ui = controller ? controller->uIManager.Get() : nullptr;
    if (Platform::Text* shop = ui ? ui->timerTestdriveShopText.Get() : nullptr) shop->text = text;
}

// Looks at the deadline about once a second, and each pass compares it with the clock rather than
// counting down, so time spent with the game closed counts too. When the deadline has passed, or
// there is none, the buttons and the flag come back.
Platform::TimedSequence TestdriveController::CheckTime() {
    // A cooldown read from the save has no known length: it is held to the longest one a day can make.
    const double lengthSeconds =
        (testDriveAvailable ? kLongestCooldownMinutes : std::pow(2.0, triesCount - 1) + defaultWaitTime) * 60.0;
    while (nextTime) {
        const Platform::DateTime now = Platform::Clock::Now();
        const Platform::DateTime kept =
            Platform::KeepDeadlineWithin(*nextTime, now, std::min(lengthSeconds, kLongestCooldownMinutes * 60.0));
        // A deadline that had to be moved is saved at once, so a restart does not bring the old
        // one back.
        if (kept != *nextTime) {
            nextTime = kept;
            SaveStore::Current().Save(SaveKeys::nextTime, *nextTime);
        }
        // nextTime is left set after the wait; a past deadline loaded later ends the loop here on
        // its first pass.
        if (nextTime->SecondsSince(now) <= 0.0) break;
        testDriveAvailable = false;
        // Repeated on every pass, so a button that something else enabled goes off again within
        // about a second.
        SetTryButtons(false);
        ShowTimer(Platform::FormatRemaining(*nextTime, now));
        co_await Platform::WaitRealSeconds{1.f};
    }
    SetTryButtons(true);
    ShowTimer("");
    testDriveAvailable = true;
    countdown = {};
}

void TestdriveController::OnCarCrashed() {
    GameController* controller = Controller();
    // Crashes in normal play leave the batch as it is.
    if (!controller || !controller->isInTryMode) return;
    // The entry driven is the one whose drive started; the garage may have moved its selection since.
    const int driven = controller->currentTryCar;
    // There is no early exit, because a random refill can put the same car in more than one entry
    // and each of them has to be struck.
    for (int i = 0; i < static_cast<int>(currentBatchCarsDisabled.size()); ++i) {
        if (EntryCarIndex(i) == driven) currentBatchCarsDisabled[static_cast<std::size_t>(i)] = true;
    }
    UpdateGarage();
    SaveData();
}

// ---------------------------------------------------------------------------------------------------------------
// The offer after a drive

int TestdriveController::FullPrice() const {
    // The price belongs to the category, not the car: car 20 costs carPrices[2]. No selected car,
    // or a category without a price, gives 0.
    const GameController* controller = Controller();
    if (!controller || selectedCar < 0) return 0;
    const auto category = static_cast<std::size_t>(selectedCar / kCarsPerCategory);
    return category < controller->carPrices.size() ? controller->carPrices[category] : 0;
}

// The discount is rounded down to whole coins, so the price rounds up: 25 percent off 999 takes
// away 249 and leaves 750.
int TestdriveController::SalePrice() const {
    const int p = FullPrice();
    return p - salePercentage * p / 100;
}

// A second call starts the offer over instead of running two sequences on the same panel.
void TestdriveController::OpenBuyTestdrive() {
    StopSequence(offerSequence);
    offerSequence = StartSequence(OpenBuyTestdriveSequence());
}

Platform::TimedSequence TestdriveController::OpenBuyTestdriveSequence() {
    // The controller and its state are read only after these frames, so the checks below see them
    // as they are when the panel opens.
    for (int i = 0; i < 5; ++i) co_await Platform::EndOfFrame{};
    GameController* controller = Controller();
    if (!controller) co_return;
    const int car = controller->currentTryCar;
    // Only a locked car of the list is offered (one bought meanwhile, or a bad index, is not).
    if (car < 0 || car >= static_cast<int>(controller->cars.size()) ||
        static_cast<std::size_t>(car) >= controller->carsLocked.size() || controller->carsLocked[car] == 0) {
        co_return;
    }
    UIManager* ui = controller->uIManager.Get();
    if (Platform::Text* money = moneyText.Get()) money->text = std::to_string(controller->coins);
    // Remembers the resting angle; the first turn and the later swing are both measured from it.
    Platform::Vec3 r{0.f};
    if (Platform::Transform* holder = buyPanelDummyContainer.Get()) {
        r = holder->localEulerAngles();
        // Turns 30 degrees in 2.5 s, and the swing later covers 60 degrees in 5 s, so both move at
        // 12 degrees a second.
        Platform::Tween::LocalRotate(*holder, r - Platform::Vec3{0.f, 30.f, 0.f}, 2.5f);
    }
    // Must come before the price texts, since FullPrice and SalePrice work from selectedCar. The
    // garage's selected entry is not changed.
    selectedCar = car;
    if (ui) {
        SetShown(ui->tryOfferCanvas, true);
        SetShown(ui->gameplayCanvas, false);
        SetShown(ui->startMenuCanvas, false);
    }
    const Car& data = controller->cars[static_cast<std::size_t>(car)];
    if (Platform::Text* t = buyCarNameText.Get()) t->text = data.name;
    if (Platform::Text* t = buyPriceButtonText.Get()) t->text = std::to_string(FullPrice());
    if (Platform::Text* t = buyRewardedPriceButtonText.Get()) t->text = std::to_string(SalePrice());
    if (Platform::Text* t = buyRewardedSaleButtonText.Get()) t->text = "-" + std::to_string(salePercentage) + "%";
    // Removes the model of an earlier offer, so that two never stand in the holder together.
    if (SceneObject* old = offerModel.Get()) Platform::Destroy(old);
    offerModel.Reset();
    if (Platform::Transform* holder = buyPanelDummyContainer.Get(); holder && data.dummyTemplate) {
        SceneObject& model = Platform::Instantiate(*data.dummyTemplate, &holder->gameObject());
        // Made kinematic so that gravity and collisions do not move the car off the panel.
        if (auto* body = model.GetComponent<Platform::Rigidbody>()) body->isKinematic = true;
        const int colour = static_cast<std::size_t>(car) < controller->carsCurrentColorIndex.size()
                               ? controller->carsCurrentColorIndex[static_cast<std::size_t>(car)]
                               : 0;
        // A colour index without a matching material leaves the template's own materials in place.
        if (colour >= 0 && colour < static_cast<int>(data.materials.size())) {
            for (Platform::Renderer* renderer : model.GetComponentsInChildren<Platform::Renderer>(true)) {
                renderer->SetMaterial(data.materials[static_cast<std::size_t>(colour)]);
            }
        }
        model.transform().SetLocalScale(Platform::Vec3{150.f});
        model.transform().SetLocalPosition(Platform::Vec3{0.f});
        offerModel = &model;
    }
    // Waits out the first turn, so that two tweens do not rotate the holder at once.
    co_await Platform::WaitSeconds{2.5f};
    if (Platform::Transform* holder = buyPanelDummyContainer.Get()) {
        carRotation.Kill();
        // Goes back and forth between 30 degrees to one side of the resting angle and 30 to the
        // other, until carRotation is killed.
        carRotation = Platform::Sequence::Create()
                          .Append(Platform::Tween::LocalRotate(*holder, r + Platform::Vec3{0.f, 30.f, 0.f}, 5.f))
                          .SetLoops(-1, Platform::LoopType::Yoyo);
    }
    offerSequence = {};
}

// Declines the offer: the canvases return and the model is destroyed, while coins and the car's
// lock stay untouched.
void TestdriveController::CloseBuyPanel() {
    carRotation.Kill();
    GameController* controller = Controller();
    if (UIManager* ui = controller ? controller->uIManager.Get() : nullptr) {
        SetShown(ui->tryOfferCanvas, false);
        SetShown(ui->startMenuCanvas, true);
        SetShown(ui->gameplayCanvas, true);
    }
    if (SceneObject* model = offerModel.Get()) Platform::Destroy(model);
    offerModel.Reset();
}

// Buys at full price, without a video. Having exactly the price is enough; with less, the panel
// offering coins opens and nothing is taken.
void TestdriveController::BuyCarButton() {
    GameController* controller = Controller();
    if (!controller) return;
    const int price = FullPrice();
    if (controller->coins < price) {
        SetShown(moneyRewardedPanel, true);
        return;
    }
    controller->coins -= price;
    BuyCar();
}

void TestdriveController::BuyCarOfferButton() {
    GameController* controller = Controller();
    if (!controller) return;
    // Checked before the video, so the player does not watch one for a car they cannot pay for.
    // The coins are taken later, in BuyCarOffer.
    if (controller->coins < SalePrice()) {
        SetShown(moneyRewardedPanel, true);
        return;
    }
    controller->ShowRewardedVideo("BuyTryOffer");
}

// Completes the discounted purchase. The price is computed again from selectedCar, which must
// still be the offered car.
void TestdriveController::BuyCarOffer() {
    GameController* controller = Controller();
    if (!controller) return;
    const int price = SalePrice();
    // The wallet may have changed while the video played: the car is never bought on credit.
    if (controller->coins < price) {
        SetShown(moneyRewardedPanel, true);
        return;
    }
    controller->coins -= price;
    BuyCar();
}

// Hands over the car after the caller has taken the coins, and takes none itself. The lock is
// cleared first, because the garage refresh further down relies on it to strike the entry.
void TestdriveController::BuyCar() {
    GameController* controller = Controller();
    if (!controller || selectedCar < 0 || static_cast<std::size_t>(selectedCar) >= controller->carsLocked.size()) {
        return;
    }
    controller->carsLocked[static_cast<std::size_t>(selectedCar)] = 0;
    UIManager* ui = controller->uIManager.Get();
    ShowBoughtCarInGarage(ui, selectedCar);
    // The index is set before the reload, so that the car just bought is the one loaded.
    controller->currentCarIndex = selectedCar;
    controller->ReloadCar();
    if (ui) {
        SetShown(ui->tryOfferCanvas, false);
        SetShown(ui->startMenuCanvas, true);
        SetShown(ui->gameplayCanvas, true);
        ui->UpdateMoneyTexts();
    }
    if (SceneObject* model = offerModel.Get()) Platform::Destroy(model);
    offerModel.Reset();
    carRotation.Kill();
    // Owned entries are struck before the garage is rebuilt, so its first selection skips the
    // bought car.
    CheckCarsAvailability();
    UpdateGarage();
    // Saved last, once the coins, the lock and the current car have all changed.
    controller->SaveProgress();
}

void TestdriveController::WatchRewardedForCoins() {
    if (GameController* controller = Controller()) controller->ShowMoneyTryOfferRewarded();
}

// Closes the panel and shows the new balance on the offer; the coins themselves are not added
// here.
void TestdriveController::RewardedCoins() {
    SetShown(moneyRewardedPanel, false);
    GameController* controller = Controller();
    if (Platform::Text* money = moneyText.Get(); money && controller) money->text = std::to_string(controller->coins);
}

// ---------------------------------------------------------------------------------------------------------------
// Saved keys

void TestdriveController::SaveData() const {
    SaveStore& store = SaveStore::Current();
    // Groups the store's writes until the method returns; it has nothing to do with a batch of
    // cars.
    auto batch = store.BeginBatch();
    store.Save(SaveKeys::currentBatch, currentBatch);
    // The key is written only when there is a deadline, and LoadData takes a missing key to mean
    // that no cooldown was started.
    if (nextTime) store.Save(SaveKeys::nextTime, *nextTime);
    // The marks and the car list go to the second save file, and LoadData has to read them from
    // the same one.
    store.Save(SaveKeys::currentBatchCarsUsed, currentBatchCarsUsed, Platform::SaveFile::Two);
    store.Save(SaveKeys::currentBatchCarsDisabled, currentBatchCarsDisabled, Platform::SaveFile::Two);
    store.Save(SaveKeys::carList, carsList, Platform::SaveFile::Two);
}

// Restores the batch, the marks and the cooldown, then builds the garage. With no saved car list
// the rows come from the controller's configuration string, and the first batch is filled, cleared
// of marks and saved.
void TestdriveController::LoadData() {
    SaveStore& store = SaveStore::Current();
    const auto two = Platform::SaveFile::Two;
    currentBatch = store.Load(SaveKeys::currentBatch, 0);
    if (store.Exists(SaveKeys::nextTime)) {
        nextTime = store.Load(SaveKeys::nextTime, Platform::Clock::Now());
        StartCountdown();
    }
    currentBatchCarsUsed = store.Load(SaveKeys::currentBatchCarsUsed, std::vector<bool>{}, two);
    currentBatchCarsDisabled = store.Load(SaveKeys::currentBatchCarsDisabled, std::vector<bool>{}, two);
    const bool saved = store.Exists(SaveKeys::carList, two);
    if (saved) {
        carsList = store.Load(SaveKeys::carList, std::vector<std::vector<int>>{}, two);
    } else {
        const GameController* controller = Controller();
        carsList = controller
                       ? RemoteConfigUtils::ParseDynamicIntIntoBidimentionalList(controller->testDriveString, '_', '.')
                       : std::vector<std::vector<int>>{};
    }
    if (currentBatch < 0 || currentBatch >= static_cast<int>(carsList.size())) {
        if (!carsList.empty()) {
            Platform::Log::Error("test drive: saved batch ", currentBatch, " is not one of the ", carsList.size(),
                                 " batches; the last one is offered");
        }
        // With three batches, a saved 7 becomes 2 and a saved -2 becomes 0; with no batches the
        // index is 0.
        currentBatch = carsList.empty() ? 0 : std::clamp(currentBatch, 0, static_cast<int>(carsList.size()) - 1);
    }
    // A saved row is not filled again, so the player finds the same cars after a restart.
    if (!saved) GetCarBatch(currentBatch);
    RebuildBatchCars();
    if (!saved) ResetBatchMarks();
    if (!saved) SaveData();
    // Also strikes cars that were unlocked in some other way since the marks were saved.
    CheckCarsAvailability();
    InitializeGarage();
}

void TestdriveController::RemapRefs(const Platform::CloneMap& map) {
    map.Remap(gameController);
    map.Remap(currentCarName);
    // Remapped in place, so position i still stands for entry i in both lists.
    for (auto& r : carButtonControllers) map.Remap(r);
    for (auto& r : carDummies) map.Remap(r);
    map.Remap(carButtonsContainer);
    map.Remap(carDummyContainer);
    map.Remap(moneyText);
    map.Remap(tryButton);
    map.Remap(buyPriceButtonText);
    map.Remap(buyCarNameText);
    map.Remap(buyRewardedPriceButtonText);
    map.Remap(buyRewardedSaleButtonText);
    map.Remap(moneyRewardedPanel);
    map.Remap(buyPanelDummyContainer);
    map.Remap(timerText);
}

}  // namespace Tavrix
