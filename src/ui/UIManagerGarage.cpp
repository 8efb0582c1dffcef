// UIManager: the garage. One page per car category in a snapping category view, a button and a turntable model per
// car; choosing the car to drive, buying a car, the random draw, video unlocks, the badges of reserved cars, the
// garage button of the start menu, the three layouts.
#include <algorithm>
#include <string>

#include "ads/AnalyticsEvents.h"
#include "game/GameController.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/widgets/LayoutGroup.h"
#include "testdrive/TestdriveController.h"
#include "ui/CarButtonController.h"
#include "ui/UIManager.h"
#include "ui/Visibility.h"

namespace Tavrix {
namespace {

using Platform::SceneObject;

// All turntable models share this spot. InitializeShop creates each dummy here and SelectCar puts
// the shown one back here, so the models overlap and SelectCar has to hide all but one.
const Platform::Vec3 kDisplayPosition{0.f, 501.f, 0.f};
// Pause between paying for a draw and the moment its candidates are collected.
constexpr float kDrawStartSeconds = 0.7f;
// Time between two flips of the draw. With 13 to 17 cars shown, the flips take 12 to 16 of these
// steps, roughly 1.6 to 2.1 seconds on top of the starting pause.
constexpr float kDrawFlipSeconds = 0.13f;
// Bounds, both included, on how many cars a draw shows when it has at least two candidates. The
// minimum must stay above 1: the first car shown can be an owned or reserved one, and the flips
// after it are what bring the choice onto a candidate.
constexpr int kDrawFlipsMin = 13, kDrawFlipsMax = 17;
// The Default layouts' pages: smaller car buttons below a margin.
constexpr float kPageTopPadding = 180.f;
constexpr Platform::Vec2 kPageCell{120.f, 80.f};
// The notification dot of the garage button looks at these categories only.
constexpr int kDotCategories[] = {0, 2, 3};
// CheckShopItemAvailable turns a category into a car range with this fixed size instead of
// carsNumber, so it has to agree with the pages: category 2 covers cars 18 to 26.
constexpr int kCarsPerDotCategory = 9;

// Indexed by the numeric value of a page's category, so the order here must follow that enum.
// ChangeCategory checks the value against 4 before the lookup, a bound that has to grow with this
// list.
const char* const kCategoryNames[] = {"Generic", "Sport", "SportPlus", "Legendary"};

// Children are addressed by position throughout the garage. A missing parent or child gives null,
// which lets calls be nested, as in Child(Child(buy, 1), 0), without a check at each level.
SceneObject* Child(SceneObject* object, int index) {
    if (!object || index < 0 || index >= object->transform().childCount()) return nullptr;
    return &object->transform().GetChild(index)->gameObject();
}

void SetInteractable(SceneObject* object, bool interactable) {
    if (!object) return;
    if (auto* button = object->GetComponent<Platform::Button>()) button->interactable = interactable;
}

// Bounds-checked lookup for the reference lists. A bad index and an empty reference both come back
// as null, so callers need a single test.
template <class T>
T* At(const std::vector<Platform::Ref<T>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(index)].Get();
}

// Reads any element type as yes or no; out of range counts as no. For a list of numbers such as
// adUnlockableCarsRemainingAds, any nonzero count is a yes, so 2 videos left gives true and 0
// gives false.
template <class T>
bool Flag(const std::vector<T>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) && list[static_cast<std::size_t>(index)];
}

// Replaces the material in every slot of each renderer found, so the model ends up in one uniform
// material. With a null material the model keeps what it has.
void Paint(SceneObject* model, const std::shared_ptr<Platform::Material>& material) {
    if (!model || !material) return;
    for (Platform::Renderer* renderer : model->GetComponentsInChildren<Platform::Renderer>(true)) {
        for (auto& slot : renderer->materials) slot = material;
    }
}

CarButtonController* ButtonController(const std::vector<Platform::Ref<Platform::Button>>& buttons, int car) {
    Platform::Button* button = At(buttons, car);
    return button ? button->GetComponent<CarButtonController>() : nullptr;
}

void SetText(Platform::Text* label, const std::string& text) {
    if (label) label->text = text;
}

// Confetti in front of the main camera for a new car.
void Celebrate(const GameController& controller) {
    Platform::Camera* camera = Platform::Camera::main();
    SceneObject* parent = camera ? &camera->gameObject() : nullptr;
    SceneObject* confetti = nullptr;
    // The controller's own confetti object is preferred, and the resource template is the
    // fallback. With neither, the purchase goes on without confetti.
    if (SceneObject* screen = controller.confettiScreen.Get()) {
        confetti = &Platform::Instantiate(*screen, parent);
    } else if (Platform::ObjectTemplate* made = Platform::Resources::LoadTemplate("ConfettiScreen")) {
        confetti = &Platform::Instantiate(*made, parent);
    }
    if (!confetti) return;
    if (auto* effect = confetti->GetComponent<Platform::ParticleEffect>()) effect->looping = false;
    // These are local values: when there is a main camera the confetti is its child, so the offset
    // follows the view wherever the camera stands.
    confetti->transform().SetLocalPosition({0.f, 0.117f, 0.1238f});
    confetti->transform().SetLocalRotation(Platform::Euler({180.f, 0.f, 0.f}));
    confetti->transform().SetLocalScale(Platform::Vec3{0.05f});
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Page geometry

int UIManager::PageStart(int page) const {
    // Cars are numbered straight through all pages, so a page starts at the sum of the sizes
    // before it. With pages of 9, 9 and 6 cars, page 2 starts at car 18. A page number past the
    // end gives the total of all pages.
    int start = 0;
    for (int p = 0; p < page && p < static_cast<int>(carPanels.size()); ++p) start += carPanels[p].carsNumber;
    return start;
}

// The inverse of PageStart: the first page whose running end lies above the car wins. With pages
// of 9, 9 and 6, car 9 fails 9 < 9 and passes 9 < 18, so it is on page 1. Car 24 lies past the
// last page and gives -1, as a negative index does.
int UIManager::PageOfCar(int car) const {
    if (car < 0) return -1;
    int start = 0;
    for (int p = 0; p < static_cast<int>(carPanels.size()); ++p) {
        start += carPanels[p].carsNumber;
        if (car < start) return p;
    }
    return -1;
}

namespace {
bool Locked(const GameController& controller, int car) { return Flag(controller.carsLocked, car); }
int AppliedColor(const GameController& controller, int car) {
    return car >= 0 && car < static_cast<int>(controller.carsCurrentColorIndex.size())
               ? controller.carsCurrentColorIndex[static_cast<std::size_t>(car)]
               : 0;
}
// The shorter of the two lists sets the count, so an index below it is valid in both cars and
// carsLocked.
int CarCount(const GameController& controller) {
    return static_cast<int>(std::min(controller.cars.size(), controller.carsLocked.size()));
}
}  // namespace

// Feeds RandomCarPrice. The loop stops at the car count as well as at the page end, because Locked
// answers false for an index outside the list and such a slot would otherwise be counted as owned.
int UIManager::OwnedCarsOnPage(int page) const {
    const GameController* controller = gameController.Get();
    if (!controller || page < 0 || page >= static_cast<int>(carPanels.size())) return 0;
    const int start = PageStart(page);
    int owned = 0;
    for (int car = start; car < start + carPanels[page].carsNumber && car < CarCount(*controller); ++car) {
        if (!Locked(*controller, car)) ++owned;
    }
    return owned;
}

// A car can be drawn while it is locked and not reserved for a day, a level or videos. A video car
// stays out of the draw even with no videos left, unlike in CheapestBuyableCar. The reserved lists
// are those of the last CheckNonBuyableCars, so call that first; a negative index fails in Locked.
bool UIManager::IsDrawCandidate(int car) const {
    const GameController* controller = gameController.Get();
    return controller && car < CarCount(*controller) && Locked(*controller, car) && !Flag(dailyUnlockableCars, car) &&
           !Flag(levelUnlockableCars, car) && !Flag(controller->adUnlockableCars, car);
}

int UIManager::DrawCandidatesOnPage(int page) const {
    if (page < 0 || page >= static_cast<int>(carPanels.size())) return 0;
    const int start = PageStart(page);
    int candidates = 0;
    for (int car = start; car < start + carPanels[page].carsNumber; ++car) {
        if (IsDrawCandidate(car)) ++candidates;
    }
    return candidates;
}

// The price grows with each car already owned on the page. With a base of 1000, an increase of 500
// and 3 owned cars it is 1000 + 3 * 500 = 2500. A page without an entry in either price list
// contributes 0 for that part.
int UIManager::RandomCarPrice(int page) const {
    const GameController* controller = gameController.Get();
    if (!controller || page < 0) return 0;
    const auto at = [page](const std::vector<int>& prices) {
        return page < static_cast<int>(prices.size()) ? prices[static_cast<std::size_t>(page)] : 0;
    };
    return at(controller->randomCarPrices) + OwnedCarsOnPage(page) * at(controller->randomCarPriceIncreases);
}

// The page that prices, draws and category highlights refer to. Without a category view it is page
// 0.
int UIManager::TargetPage() const {
    const Platform::SnapPagedScrollView* scroller = categoryScroller.Get();
    return scroller ? scroller->targetPage() : 0;
}

// Looks for a locked car that coins can buy and returns -1 if there is none. Prices belong to
// pages, so cars of one page tie, and the strict comparison keeps the lowest index among equal
// prices.
int UIManager::CheapestBuyableCar() const {
    const GameController* controller = gameController.Get();
    if (!controller) return -1;
    int best = -1, bestPrice = 0;
    for (int car = 0; car < CarCount(*controller); ++car) {
        const int page = PageOfCar(car);
        if (!Locked(*controller, car) || page < 0 || page >= static_cast<int>(controller->carPrices.size())) continue;
        if (Flag(dailyUnlockableCars, car) || Flag(levelUnlockableCars, car)) continue;
        // A video car is skipped only while videos remain. Once its count is 0 it sells for coins,
        // the same rule SelectCar and BuyCarButton apply.
        if (Flag(controller->adUnlockableCars, car) && Flag(controller->adUnlockableCarsRemainingAds, car)) continue;
        const int price = controller->carPrices[static_cast<std::size_t>(page)];
        if (best < 0 || price < bestPrice) {
            best = car;
            bestPrice = price;
        }
    }
    return best;
}

// Each per-layout list holds one element per garage layout, in enum order. A list too short for
// the current layout yields null, which the helpers taking the result accept.
SceneObject* UIManager::LayoutElement(const std::vector<Ref<SceneObject>>& perLayout) const {
    return At(perLayout, carPanelLayout);
}

// ---------------------------------------------------------------------------------------------------------------
// Building

void UIManager::InitializeShop() {
    GameController* controller = gameController.Get();
    if (!controller) controller = GameController::Instance();
    if (!controller) return;
    gameController = controller;
    // carPanelLayout indexes every per-layout list below, so it is brought into range before the
    // first lookup.
    if (carPanelLayout < 0 || carPanelLayout > static_cast<int>(CarPanelLayouts::DefaultButtons)) {
        Platform::Log::Error("CAR_PANEL_LAYOUT ", carPanelLayout,
                             " is not a garage layout (0 Switch, 1 Default, 2 DefaultButtons); Default is used");
        carPanelLayout = static_cast<int>(CarPanelLayouts::Default);
    }
    categoryScroller = At(categoryScrollers, carPanelLayout);
    Platform::SnapPagedScrollView* scroller = categoryScroller.Get();
    if (!scroller) {
        Platform::Log::Error("the garage has no category view for layout ", carPanelLayout);
        return;
    }
    // A view that already has pages is built, so a repeated call ends here and adds no second set
    // of buttons. ResetShopCoroutine empties the old view's pages, which lets a layout be built
    // afresh when it comes round again.
    if (scroller->pageCount() > 0) return;
    if (!testdriveController) testdriveController = controller->GetComponent<TestdriveController>();

    // Buttons and models of an earlier layout go first. The models hang under the turntable rather
    // than under a page, so removing the pages does not remove them.
    for (const Ref<Platform::Button>& button : carButtons) {
        if (Platform::Button* b = button.Get()) Platform::Destroy(&b->gameObject());
    }
    for (const Ref<SceneObject>& dummy : carDummies) Platform::Destroy(dummy.Get());
    const int cars = CarCount(*controller);
    // Both lists get their full length up front with empty references. Index and car number
    // therefore stay the same even where a car has no template or the pages run out early.
    carButtons.assign(static_cast<std::size_t>(cars), {});
    carDummies.assign(static_cast<std::size_t>(cars), {});

    SetText(At(buyPaintPriceTexts, carPanelLayout), std::to_string(controller->colorPrice));
    UpdateCarsPanel();
    // Fills the reserved-car lists before anything below asks for draw candidates or badges.
    CheckNonBuyableCars();
    // Has to come before FindSubPanels further down, which searches the backgrounds collected
    // here.
    ApplyShopLayout();
    colorButtonsContainer = At(colorButtonContainers, carPanelLayout);
    colorButtons.clear();
    if (Transform* container = colorButtonsContainer.Get()) {
        for (int i = 0; i < container->childCount(); ++i) colorButtons.emplace_back(container->GetChild(i));
    }

    Platform::Transform* turntable = controller->garageShopTarget.Get();
    int page = -1, next = 0;
    SceneObject* pageObject = nullptr;
    for (int i = 0; i < cars; ++i) {
        // next is the first car of the following page. With pages of 9, 9 and 6 cars a page is
        // opened at cars 0, 9 and 18.
        if (i == next) {
            ++page;
            if (page >= static_cast<int>(carPanels.size())) {
                Platform::Log::Error("the garage has pages for ", i, " cars of ", cars, "; the rest are not shown");
                break;
            }
            pageObject = &scroller->AddPage();
            carPanels[page].panel = pageObject;
            if (carPanelLayout != static_cast<int>(CarPanelLayouts::Switch)) {
                SceneObject* gridObject = Child(pageObject, 0);
                if (auto* grid = gridObject ? gridObject->GetComponent<Platform::GridLayoutGroup>() : nullptr) {
                    grid->padding.top = kPageTopPadding;
                    grid->cellSize = kPageCell;
                }
                if (carPanelLayout == static_cast<int>(CarPanelLayouts::DefaultButtons)) CheckCategoryButtons();
            }
            // The step is at least 1. A page size of 0 would leave next at the current car, i
            // would move past it, the test i == next would not hold again and all remaining cars
            // would land on this page.
            next += std::max(1, carPanels[page].carsNumber);
        }
        const Car& car = controller->cars[static_cast<std::size_t>(i)];
        if (carButtonTemplate) {
            // Buttons go into the page's first child, the grid, or straight onto the page if it
            // has no child.
            SceneObject* grid = Child(pageObject, 0);
            SceneObject& buttonObject = Platform::Instantiate(*carButtonTemplate, grid ? grid : pageObject);
            carButtons[i] = buttonObject.GetComponent<Platform::Button>();
            if (auto* buttonController = buttonObject.GetComponent<CarButtonController>()) {
                // The button carries its car number, which is the same index used in carButtons,
                // carDummies and the controller's lists.
                buttonController->index = i;
                if (Image* picture = buttonController->carImage.Get()) picture->sprite = car.carSprite;
            }
        }
        if (car.dummyTemplate) {
            SceneObject& dummy =
                Platform::Instantiate(*car.dummyTemplate, kDisplayPosition, Platform::Quat{1.f, 0.f, 0.f, 0.f},
                                      turntable ? &turntable->gameObject() : nullptr);
            carDummies[i] = &dummy;
        }
        CheckCarsButtons(i);
        const bool locked = Locked(*controller, i);
        ShowCarButtonLock(i, locked);
        if (locked) Paint(carDummies[i].Get(), controller->lockedCarMaterial);
    }

    if (carPanelLayout == static_cast<int>(CarPanelLayouts::Switch)) {
        // Without the sub-panels the Switch layout stops here, before a car or colour is selected.
        if (!FindSubPanels()) return;
        // Starts on the cars panel: false means sub-panel 0 is shown and sub-panel 1 hidden, the
        // same meaning as in ShopSwitch.
        shopState = false;
        if (Image* image = switchButtonImage.Get()) image->sprite = switchButtonSpraySprite;
        SetShown(At(subPanels, 0), true);
        SetShown(At(subPanels, 1), false);
    }
    SelectColor(AppliedColor(*controller, controller->currentCarIndex));
    SelectCar(controller->currentCarIndex);
}

// A locked car's picture is tinted black, leaving a silhouette under the lock icon; white restores
// the sprite's own colours. This touches the button only, not the turntable model.
void UIManager::ShowCarButtonLock(int car, bool locked) {
    CarButtonController* button = ButtonController(carButtons, car);
    if (!button) return;
    if (Image* picture = button->carImage.Get()) picture->color = locked ? Color::Black() : Color::White();
    SetShown(button->lockIcon.Get(), locked);
}

// ---------------------------------------------------------------------------------------------------------------
// Opening and closing

void UIManager::OpenShopButton() {
    SetShown(carsCanvas.Get(), true);
    StartSequence(OpenShopButtonCoroutine());
}

// Runs in two parts around a frame wait. The texts and the garage model are set at once;
// scrolling, selection and button states follow one frame after the garage canvas was switched on.
Platform::TimedSequence UIManager::OpenShopButtonCoroutine() {
    GameController* controller = gameController.Get();
    if (!controller) co_return;
    SetText(rewardedMoneyText.Get(), std::to_string(controller->rewardedMoney));
    if (Transform* garages = garagesContainer.Get()) {
        SetShown(Child(&garages->gameObject(), 0), controller->oldGarage);
        SetShown(Child(&garages->gameObject(), 1), !controller->oldGarage);
    }
    co_await Platform::NextFrame();
    // Fetched again because the controller may have gone away during the wait; the pointer from
    // before it must not be used.
    controller = gameController.Get();
    if (!controller) co_return;
    AnalyticsEvents::ShopOpened();
    SetShown(startMenuCanvas.Get(), false);
    SetShown(gameplayCanvas.Get(), false);
    // The garage opens on the page of the car the player drives.
    if (Platform::SnapPagedScrollView* scroller = categoryScroller.Get()) {
        const int page = PageOfCar(controller->currentCarIndex);
        if (page >= 0) scroller->GoToScreen(page, true);
    }
    // Starts from the driven car, so a car that was only looked at during the last visit is no
    // longer the one on display.
    SelectCar(controller->currentCarIndex);
    for (int i = 0; i < static_cast<int>(carButtons.size()); ++i) CheckCarsButtons(i);
    // Comes after GoToScreen and SelectCar because its labels depend on both the target page and
    // the selected car.
    ChangeCategory();
    UpdateShopButtons();
}

void UIManager::CloseShopButton() {
    // Not while a draw is choosing: its car is not decided yet.
    if (buyRandomCarCoroutine) return;
    SetShown(carsCanvas.Get(), false);
    SetShown(startMenuCanvas.Get(), true);
    SetShown(gameplayCanvas.Get(), true);
    SetShown(watchAnAdPanel.Get(), false);
    GameController* controller = gameController.Get();
    if (!controller) return;
    // The garage changes currentCarIndex while cars are chosen; the controller is asked to reload
    // its car on leaving.
    controller->ReloadCar();
    CheckShopItemAvailable();
    UpdateMoneyTexts();
    // Back at the start menu, its upgrade cards are drawn against what the garage left in the wallet.
    UpdateSpeedUpgradeButton();
    UpdateBrakeUpgradeButton();
    UpdateAccelerationUpgradeButton();
}

// ---------------------------------------------------------------------------------------------------------------
// Category pages

void UIManager::ChangeCategory() {
    // Brings everything that depends on the target page up to date: the random button and its
    // price, the buy label, the category name and, in DefaultButtons, the highlighted button. Call
    // it after a change of page and after a purchase, since owning one more car raises the random
    // price.
    GameController* controller = gameController.Get();
    if (!controller) return;
    const int target = TargetPage();
    CheckRandomButtons();
    // The buy label shows what a purchase charges: the price of the selected car's own category.
    const int buyPage = Locked(*controller, currentSelectedCar) ? PageOfCar(currentSelectedCar) : target;
    if (buyPage >= 0 && buyPage < static_cast<int>(controller->carPrices.size())) {
        SetText(At(buyCarPriceTexts, carPanelLayout),
                std::to_string(controller->carPrices[static_cast<std::size_t>(buyPage)]));
    }
    SetText(At(buyRandomCarPriceTexts, carPanelLayout), std::to_string(RandomCarPrice(target)));
    SceneObject* random = LayoutElement(buyRandomButtons);
    // Child 0 of the random button holds the price, child 1 the sign of a running draw. This is
    // also what puts the price back after a draw, since both endings of the draw lead here.
    SetShown(Child(random, 0), true);
    SetShown(Child(random, 1), false);
    if (!categoryText) {
        if (SceneObject* tagged = SceneObject::FindWithTag("categoryText")) categoryText = tagged->GetComponent<Text>();
    }
    if (target >= 0 && target < static_cast<int>(carPanels.size())) {
        const int category = static_cast<int>(carPanels[static_cast<std::size_t>(target)].category);
        if (category >= 0 && category < 4) SetText(categoryText.Get(), kCategoryNames[category]);
    }
    if (carPanelLayout == static_cast<int>(CarPanelLayouts::DefaultButtons)) CheckCategoryButtons();
}

void UIManager::CheckRandomButtons() {
    // DrawCandidatesOnPage reads the reserved lists, so they are rebuilt first.
    CheckNonBuyableCars();
    // While a draw runs its buttons stay off; the draw turns them back on at its end.
    if (buyRandomCarCoroutine) return;
    SetInteractable(LayoutElement(buyRandomButtons), DrawCandidatesOnPage(TargetPage()) > 0);
}

// The button list is collected from the container on first use and kept. Button i stands for page
// i, so the children must be in page order.
void UIManager::CheckCategoryButtons() {
    if (categoryButtons.empty()) {
        if (Transform* container = categoryButtonsContainer.Get()) {
            for (int i = 0; i < container->childCount(); ++i) {
                categoryButtons.emplace_back(container->GetChild(i)->gameObject().GetComponent<Platform::Button>());
            }
        }
    }
    const int target = TargetPage();
    for (int i = 0; i < static_cast<int>(categoryButtons.size()); ++i) {
        if (Platform::Button* button = categoryButtons[static_cast<std::size_t>(i)].Get()) {
            if (auto* image = button->GetComponent<Image>()) {
                image->color = i == target ? categoryButtonsColorOn : categoryButtonsColorOff;
            }
        }
    }
}

void UIManager::CategoryButton(int category) {
    // The scroll comes first, because ChangeCategory asks the view for its target page. The
    // category number is used directly as a page number.
    if (Platform::SnapPagedScrollView* scroller = categoryScroller.Get()) scroller->GoToScreen(category);
    ChangeCategory();
}

// ---------------------------------------------------------------------------------------------------------------
// Showing a car

void UIManager::SelectCar(int i) {
    // Shows car i and sets all panels to match. A locked car becomes the candidate for buying and
    // leaves the driven car alone; an owned car becomes the driven car at once, with no further
    // confirmation. An index outside the button list is ignored.
    GameController* controller = gameController.Get();
    if (!controller || carButtons.empty() || i < 0 || i >= static_cast<int>(carButtons.size())) return;
    const Car& car = controller->cars[static_cast<std::size_t>(i)];
    SetText(currentCarName.Get(), car.name);
    SceneObject* paintPanel = LayoutElement(colorPanels);
    SceneObject* performancePanel = performanceSlider ? performanceSlider->gameObject().parentObject() : nullptr;
    SceneObject* buy = LayoutElement(buyCarButtons);
    CarButtonController* button = ButtonController(carButtons, i);

    if (Locked(*controller, i)) {
        SetShown(paintPanel, false);
        SetShown(performancePanel, false);
        SetShown(buy, true);
        SceneObject* priceContent = Child(buy, 0);
        SceneObject* videoContent = Child(buy, 1);
        Image* buyImage = buy ? buy->GetComponent<Image>() : nullptr;
        // Same test as in BuyCarButton: the two must agree, or the button would show a video and
        // charge coins, or the reverse.
        if (Flag(controller->adUnlockableCars, i) && Flag(controller->adUnlockableCarsRemainingAds, i)) {
            if (buyImage) buyImage->color = unlockAdColor;
            SetShown(priceContent, false);
            SetShown(videoContent, true);
            // Videos unlock the marked cars one after the other, the lowest first.
            int first = -1;
            for (int c = 0; c < static_cast<int>(controller->adUnlockableCars.size()); ++c) {
                if (controller->adUnlockableCars[static_cast<std::size_t>(c)]) {
                    first = c;
                    break;
                }
            }
            SceneObject* watch = Child(videoContent, 0);
            SceneObject* notice = Child(videoContent, 1);
            // The marked cars are worked through in order. If cars 4 and 7 are marked, car 4
            // offers the video and car 7 shows a disabled button with the notice to unlock car 4
            // first. Being marked is enough here; the count of remaining videos does not affect
            // which is first.
            if (i == first) {
                SetShown(watch, true);
                SetShown(notice, false);
                SetInteractable(buy, controller->unlockCarAvailable);
            } else {
                SetInteractable(buy, false);
                SetShown(watch, false);
                SetShown(notice, true);
                if (SceneObject* label = Child(notice, 0)) {
                    if (first >= 0 && first < static_cast<int>(controller->cars.size())) {
                        SetText(label->GetComponent<Text>(),
                                "UNLOCK " + controller->cars[static_cast<std::size_t>(first)].name);
                    }
                }
            }
        } else {
            if (buyImage) buyImage->color = unlockBuyColor;
            // The draw's flips call this method repeatedly, so the button must stay off here while
            // one runs.
            SetInteractable(buy, !buyRandomCarCoroutine);
            SetShown(priceContent, true);
            SetShown(videoContent, false);
        }
        if (button) {
            if (Image* frame = button->highlightUnlocked.Get()) frame->gameObject().SetActive(false);
            if (Image* frame = button->highlightLocked.Get()) frame->gameObject().SetActive(true);
        }
        // Remembers what the buy button will act on: BuyCarButton, BuyCar and
        // ShowUnlockCarRewarded take the car from this field, not as an argument.
        currentSelectedCar = i;
        const int page = PageOfCar(i);
        if (page >= 0 && page < static_cast<int>(controller->carPrices.size())) {
            SetText(At(buyCarPriceTexts, carPanelLayout),
                    std::to_string(controller->carPrices[static_cast<std::size_t>(page)]));
        }
    } else {
        SetShown(paintPanel, true);
        SetShown(performancePanel, true);
        SetShown(buy, false);
        if (button) {
            if (Image* frame = button->highlightUnlocked.Get()) frame->gameObject().SetActive(true);
            if (Image* frame = button->highlightLocked.Get()) frame->gameObject().SetActive(false);
        }
        // Set before the sliders are updated and before the colour lookup below, which uses this
        // index.
        controller->currentCarIndex = i;
        UpdateBrakingSlider();
        UpdatePowerSlider();
        ShowCarButtonLock(i, false);
    }
    // Paint jobs are open to owned cars only, so the switch to that panel is disabled for a locked
    // one.
    if (SceneObject* switchButton = SceneObject::FindWithTag("switchButton")) {
        SetInteractable(switchButton, !Locked(*controller, i));
    }
    CheckShopItemAvailable();
    // Uses the driven car, not i. For an owned car the two are equal by now; for a locked one the
    // colour stays that of the car still being driven.
    SelectColor(AppliedColor(*controller, controller->currentCarIndex));
    // Leaves exactly one model and one highlight: car i's frame was set above, and each other
    // button loses both of its frames while its model is hidden.
    for (int j = 0; j < static_cast<int>(carButtons.size()); ++j) {
        SceneObject* dummy = At(carDummies, j);
        if (j == i) {
            if (dummy) {
                dummy->SetActive(true);
                dummy->transform().SetPosition(kDisplayPosition);
            }
            continue;
        }
        if (CarButtonController* other = ButtonController(carButtons, j)) {
            if (Image* frame = other->highlightLocked.Get()) frame->gameObject().SetActive(false);
            if (Image* frame = other->highlightUnlocked.Get()) frame->gameObject().SetActive(false);
        }
        SetShown(dummy, false);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Badges and reserved cars

void UIManager::CheckNonBuyableCars() {
    // Rebuilds the reserved lists from scratch, so a gift that is no longer listed leaves no mark
    // behind. All four lists get one entry per car, which is why a true flag in one makes the same
    // index valid in its companion list.
    GameController* controller = gameController.Get();
    const std::size_t cars = controller ? controller->cars.size() : 0;
    dailyUnlockableCars.assign(cars, false);
    dailyUnlockableCarsDay.assign(cars, 0);
    levelUnlockableCars.assign(cars, false);
    levelUnlockableCarsIndex.assign(cars, 0);
    if (!controller) return;
    for (const RewardSystem::Gift& gift : controller->gifts) {
        if (!gift.reward.getCar) continue;
        const int car = gift.reward.rewardCarIndex;
        if (car < 0 || car >= static_cast<int>(cars)) continue;
        levelUnlockableCars[static_cast<std::size_t>(car)] = true;
        // When two gifts name the same car, the later one in the list decides the level shown on
        // its badge.
        levelUnlockableCarsIndex[static_cast<std::size_t>(car)] = gift.level;
    }
}

void UIManager::CheckCarsButtons(int index) {
    GameController* controller = gameController.Get();
    CarButtonController* button = ButtonController(carButtons, index);
    if (!controller || !button) return;
    // The badges below read these lists, so they are refreshed on each call.
    CheckNonBuyableCars();
    SceneObject* day = button->unlockDayGO.Get();
    // The badges sit in a common area, reached through the parent of the day badge. Hiding the
    // area hides them all at once when the car is owned.
    SceneObject* area = day ? day->parentObject() : nullptr;
    if (!Locked(*controller, index)) {
        SetShown(area, false);
        return;
    }
    // The text can sit on the badge itself or somewhere below it; the badge's own text is
    // preferred.
    const auto badgeText = [](SceneObject* badge) -> Text* {
        if (!badge) return nullptr;
        if (Text* own = badge->GetComponent<Text>()) return own;
        return badge->GetComponentInChildren<Text>(true);
    };
    if (Flag(dailyUnlockableCars, index)) {
        const int days = dailyUnlockableCarsDay[static_cast<std::size_t>(index)];
        SetShown(day, true);
        SetText(badgeText(day), "UNLOCK IN " + std::to_string(days) + (days == 1 ? " DAY" : " DAYS"));
        SetShown(area, true);
    }
    if (Flag(levelUnlockableCars, index)) {
        SceneObject* level = button->unlockLevelGO.Get();
        SetShown(level, true);
        SetText(badgeText(level),
                "UNLOCK AT LEVEL " + std::to_string(levelUnlockableCarsIndex[static_cast<std::size_t>(index)]));
        SetShown(area, true);
    }
    // The three checks are independent, so a car reserved in several ways shows several badges.
    // This one counts the videos left, for example X3, and shows X0 if the count list is too
    // short.
    if (Flag(controller->adUnlockableCars, index)) {
        SceneObject* ads = button->unlockAdsGO.Get();
        SetShown(ads, true);
        if (SceneObject* count = Child(ads, 1)) {
            const int left = index < static_cast<int>(controller->adUnlockableCarsRemainingAds.size())
                                 ? controller->adUnlockableCarsRemainingAds[static_cast<std::size_t>(index)]
                                 : 0;
            SetText(count->GetComponent<Text>(), "X" + std::to_string(left));
        }
        SetShown(area, true);
    }
}

void UIManager::UpdateShopButtons() {
    GameController* controller = gameController.Get();
    if (!controller) return;
    for (int i = 0; i < static_cast<int>(carButtons.size()); ++i) ShowCarButtonLock(i, Locked(*controller, i));
}

// ---------------------------------------------------------------------------------------------------------------
// Garage button and wallet

void UIManager::UpdateCarsPanel() {
    GameController* controller = gameController.Get();
    if (!controller) return;
    // Runs on every update because buying a car also changes the driven car, whose picture the
    // garage button carries.
    ChangeShopButtonIcon();
    SetText(coinsTextShopPanel.Get(), std::to_string(controller->coins));
    // Locked cars are looked for by the exact value 1, the counterpart of the 0 that BuyCar
    // writes. Once none is left, the random button is hidden altogether, not merely disabled.
    const bool anyLocked =
        std::find(controller->carsLocked.begin(), controller->carsLocked.end(), 1) != controller->carsLocked.end();
    if (!anyLocked) SetShown(LayoutElement(buyRandomButtons), false);
}

void UIManager::ChangeShopButtonIcon() {
    GameController* controller = gameController.Get();
    Image* icon = shopButtonIcon.Get();
    if (!controller || !icon) return;
    const int car = controller->currentCarIndex;
    if (car >= 0 && car < static_cast<int>(controller->cars.size())) {
        icon->sprite = controller->cars[static_cast<std::size_t>(car)].carSprite;
    }
}

// Lights the dot when, in one of the watched categories, the coins reach the listed random price
// and a car is still locked. The first hit is enough.
void UIManager::CheckShopItemAvailable() {
    GameController* controller = gameController.Get();
    Image* dot = shopButtonNotification.Get();
    if (!controller || !dot) return;
    bool available = false;
    for (int category : kDotCategories) {
        const int price = category < static_cast<int>(controller->randomCarPrices.size())
                              ? controller->randomCarPrices[static_cast<std::size_t>(category)]
                              : 0;
        if (controller->coins < price) continue;
        // Category 0 covers cars 0 to 8, category 2 cars 18 to 26 and category 3 cars 27 to 35.
        // Indices past the end of the car list read as not locked and so cannot light the dot.
        for (int car = kCarsPerDotCategory * category; car < kCarsPerDotCategory * (category + 1); ++car) {
            if (Locked(*controller, car)) {
                available = true;
                break;
            }
        }
        if (available) break;
    }
    dot->gameObject().SetActive(available);
}

// ---------------------------------------------------------------------------------------------------------------
// Buying

void UIManager::BuyCarButton() {
    GameController* controller = gameController.Get();
    if (!controller) return;
    const int car = currentSelectedCar;
    if (Flag(controller->adUnlockableCars, car) && Flag(controller->adUnlockableCarsRemainingAds, car)) {
        ShowUnlockCarRewarded();
    } else {
        BuyCar(false);
    }
}

void UIManager::BuyCarEvent() { AnalyticsEvents::ShopBuyCar(); }

void UIManager::ShowUnlockCarRewarded() {
    GameController* controller = gameController.Get();
    if (!controller) return;
    // Notes which car the video is for before the controller is asked to show it, as the selection
    // may have changed by the time the video ends.
    controller->currentRewardedAdCarIndex = currentSelectedCar;
    controller->ShowUnlockRewarded();
}

// Turns the selected car into an owned and driven one. With isFree the price, the coin check and
// the reserved-car check are skipped, which is how a finished draw hands over its car. When the
// coins fall short, the panel offering a video opens and nothing else changes.
void UIManager::BuyCar(bool isFree) {
    GameController* controller = gameController.Get();
    if (!controller) return;
    const int car = currentSelectedCar;
    if (car < 0 || car >= CarCount(*controller)) {
        Platform::Log::Error("the garage was asked to buy car ", car, ", which is not in the car list");
        return;
    }
    // An owned car is never bought twice; a reserved one is given by its gift, not sold.
    if (!Locked(*controller, car)) return;
    if (!isFree && (Flag(dailyUnlockableCars, car) || Flag(levelUnlockableCars, car))) return;
    // The price is that of the car's own category, whichever page the view shows meanwhile.
    const int page = PageOfCar(car);
    // A page without a price entry makes the price 0. Example: with pages of 9 cars, car 10 is on
    // page 1 and costs carPrices[1].
    const int price = page >= 0 && page < static_cast<int>(controller->carPrices.size())
                          ? controller->carPrices[static_cast<std::size_t>(page)]
                          : 0;
    if (!isFree && controller->coins < price) {
        SetShown(watchAnAdPanel.Get(), true);
        return;
    }
    Celebrate(*controller);
    if (!isFree) controller->coins -= price;
    // Must be cleared before SelectCar below, which would otherwise take its locked branch and
    // show the buy button again.
    controller->carsLocked[static_cast<std::size_t>(car)] = 0;
    controller->currentCarIndex = car;
    UpdateCarsPanel();
    if (SceneObject* driven = controller->currentCar.Get()) {
        const Car& data = controller->cars[static_cast<std::size_t>(car)];
        const int colour = AppliedColor(*controller, car);
        if (colour >= 0 && colour < static_cast<int>(data.materials.size())) {
            Paint(Child(driven, 0), data.materials[static_cast<std::size_t>(colour)]);
        }
    }
    SelectColor(AppliedColor(*controller, car));
    SelectCar(car);
    CheckCarsButtons(car);
    CheckWinButton();
    UpdateMoneyTexts();
    // Saved after coins, ownership and driven car have all changed, so the stored state holds the
    // whole purchase.
    controller->SaveProgress();
    // Last, because the random price counts owned cars and has just gone up for this car's page.
    ChangeCategory();
}

void UIManager::BuyRandomCar() {
    GameController* controller = gameController.Get();
    // One draw at a time: the handle doubles as the sign that a draw is running, and other methods
    // test it to keep buttons off and the garage open.
    if (!controller || buyRandomCarCoroutine) return;
    AnalyticsEvents::ShopBuyRandom();
    const int price = RandomCarPrice(TargetPage());
    if (controller->coins < price) {
        SetShown(watchAnAdPanel.Get(), true);
        return;
    }
    // Paid before the draw starts. The amount is passed along so that a draw without candidates
    // can return exactly what was taken, even if the price has changed since.
    controller->coins -= price;
    buyRandomCarCoroutine = StartSequence(BuyRandomCarCoroutine(price));
    UpdateCarsPanel();
    UpdateMoneyTexts();
}

void UIManager::BuyRandomCarRewarded() {
    if (buyRandomCarCoroutine) {
        Platform::Log::Error("a random car video was granted while a draw runs; the running draw decides the car");
        return;
    }
    // A draw earned by a video costs nothing, so 0 is also what would be returned if no car can be
    // drawn.
    buyRandomCarCoroutine = StartSequence(BuyRandomCarCoroutine(0));
}

// Runs a draw from start to handover: buttons off, a short wait, candidates collected, cars
// flipped through, then the last one shown is given by BuyCar(true). paid is the amount returned
// when there is nothing to draw.
Platform::TimedSequence UIManager::BuyRandomCarCoroutine(int paid) {
    // Switches the four controls that could interfere with the draw: closing, buying, drawing
    // again and changing the colour.
    auto setButtons = [this](bool on) {
        if (Platform::Button* close = closePanelButton.Get()) close->interactable = on;
        SetInteractable(LayoutElement(buyCarButtons), on);
        SetInteractable(LayoutElement(buyRandomButtons), on);
        SetInteractable(changeColorButton.Get(), on);
    };
    setButtons(false);
    // The random button shows the draw going on instead of its price until the draw ends.
    if (SceneObject* random = LayoutElement(buyRandomButtons)) {
        SetShown(Child(random, 0), false);
        SetShown(Child(random, 1), true);
    }
    // The draw picks on the page whose price was shown and paid, fixed when it starts.
    const int page = TargetPage();
    co_await Platform::WaitSeconds{kDrawStartSeconds};

    // Ownership can change during the wait, so candidates are gathered now and not when the button
    // was pressed.
    CheckNonBuyableCars();
    const int start = PageStart(page);
    const int size = page >= 0 && page < static_cast<int>(carPanels.size()) ? carPanels[page].carsNumber : 0;
    std::vector<int> candidates;
    for (int car = start; car < start + size; ++car) {
        if (IsDrawCandidate(car)) candidates.push_back(car);
    }
    if (candidates.empty()) {
        // Nothing left to draw here (the last car went another way meanwhile): the draw ends without a car.
        Platform::Log::Info("the random draw found no car to draw on page ", page, "; ", paid, " handed back");
        if (GameController* controller = gameController.Get()) {
            controller->coins += paid;
            controller->SaveProgress();
        }
        UpdateCarsPanel();
        UpdateMoneyTexts();
        // Cleared before ChangeCategory, since CheckRandomButtons leaves the random button alone
        // while a handle is set. ChangeCategory then turns the button off again if the page has no
        // candidates.
        buyRandomCarCoroutine = {};
        setButtons(true);
        ChangeCategory();
        co_return;
    }
    // A single candidate needs its own path: in the flips below, others would be empty as soon as
    // that car was the one shown, and there would be nothing to pick from.
    if (candidates.size() == 1) {
        currentSelectedCar = candidates.front();
        SelectCar(currentSelectedCar);
        co_await Platform::WaitSeconds{kDrawFlipSeconds};
    } else {
        // The flips show any car of the page first, then only cars that can be drawn, never the same twice in a row.
        currentSelectedCar = start + Platform::Random::Range(0, size);
        SelectCar(currentSelectedCar);
        int shown = 1;
        // The limit is rolled anew on each pass. Below 13 shown cars every roll continues; at 13
        // only a roll of 13 stops; at 17 no roll can continue. The total is therefore 13 to 17,
        // and the last car shown is the one won.
        while (shown < Platform::Random::Range(kDrawFlipsMin, kDrawFlipsMax + 1)) {
            std::vector<int> others;
            for (int car : candidates) {
                if (car != currentSelectedCar) others.push_back(car);
            }
            currentSelectedCar =
                others[static_cast<std::size_t>(Platform::Random::Range(0, static_cast<int>(others.size())))];
            // The next car is chosen before the wait and shown after it, so each car stays visible
            // for one flip interval.
            co_await Platform::WaitSeconds{kDrawFlipSeconds};
            SelectCar(currentSelectedCar);
            ++shown;
        }
    }
    // The draw's own purchase is free: the draw was paid for when it started.
    buyRandomCarCoroutine = {};
    BuyCar(true);
    // This turns the random button on regardless of what is left, so CheckRandomButtons must
    // follow to switch it off when the page has no more cars to draw.
    setButtons(true);
    CheckRandomButtons();
}

// ---------------------------------------------------------------------------------------------------------------
// Layouts

void UIManager::ApplyShopLayout() {
    // The backgrounds are collected once and kept across layout changes. Child i belongs to layout
    // i, so the container's order must follow the layout enum.
    if (shopBackgrounds.empty()) {
        if (Transform* container = backgroundsContainer.Get()) {
            for (int i = 0; i < container->childCount(); ++i)
                shopBackgrounds.emplace_back(Child(&container->gameObject(), i));
        }
    }
    for (int i = 0; i < static_cast<int>(shopBackgrounds.size()); ++i) {
        SetShown(shopBackgrounds[static_cast<std::size_t>(i)].Get(), i == carPanelLayout);
    }
}

void UIManager::ShopSwitch() {
    if (carPanelLayout != static_cast<int>(CarPanelLayouts::Switch)) return;
    if (!FindSubPanels()) return;
    // True means the paint panel is open. The button names where it leads, not where the player
    // is, so with the paint panel open it reads CARS and shows the driven car's picture.
    shopState = !shopState;
    GameController* controller = gameController.Get();
    SceneObject* switchButton = SceneObject::FindWithTag("switchButton");
    if (SceneObject* label = Child(switchButton, 0)) {
        Text* text = label->GetComponent<Text>();
        if (!text) text = label->GetComponentInChildren<Text>(true);
        SetText(text, shopState ? "CARS" : "PAINT JOBS");
    }
    SetShown(At(subPanels, 0), !shopState);
    SetShown(At(subPanels, 1), shopState);
    if (Image* image = switchButtonImage.Get()) {
        if (shopState && controller && controller->currentCarIndex >= 0 &&
            controller->currentCarIndex < static_cast<int>(controller->cars.size())) {
            image->sprite = controller->cars[static_cast<std::size_t>(controller->currentCarIndex)].carSprite;
        } else if (!shopState) {
            image->sprite = switchButtonSpraySprite;
        }
    }
}

// Collects the two panels of the Switch layout and reports whether they are available. They are
// searched below the first background, as Switch is layout 0, so ApplyShopLayout must have run
// before. The result is kept until ResetShopCoroutine clears it.
bool UIManager::FindSubPanels() {
    if (!subPanels.empty()) return true;
    SceneObject* background = shopBackgrounds.empty() ? nullptr : shopBackgrounds.front().Get();
    if (!background) return false;
    for (Transform* node : background->GetComponentsInChildren<Transform>(true)) {
        if (!node->gameObject().CompareTag("subPanelsContainer")) continue;
        for (int i = 0; i < node->childCount(); ++i) subPanels.emplace_back(&node->GetChild(i)->gameObject());
        return true;
    }
    return false;
}

void UIManager::ResetShop() {
    const int old = carPanelLayout;
    // Cycles 0, 1, 2 and back to 0. The field changes at once, so the old value is handed to the
    // coroutine, which has to clear the view that is being left.
    carPanelLayout = (carPanelLayout + 1) % 3;
    StartSequence(ResetShopCoroutine(old));
}

Platform::TimedSequence UIManager::ResetShopCoroutine(int oldLayout) {
    // The canvas is hidden while the old layout is taken down and comes back a frame after the
    // removal.
    SetShown(carsCanvas.Get(), false);
    co_await Platform::NextFrame();
    if (Platform::SnapPagedScrollView* scroller = At(categoryScrollers, oldLayout)) {
        scroller->GoToScreen(0, true);
        // The list is moved out and the view's own copy cleared before the objects are destroyed,
        // so the view holds no references to pages that are going away.
        std::vector<Ref<RectTransform>> pages = std::move(scroller->pages);
        scroller->pages.clear();
        for (const Ref<RectTransform>& page : pages) {
            if (RectTransform* rect = page.Get()) Platform::Destroy(&rect->gameObject());
        }
        scroller->paginationToggles.clear();
        if (SceneObject* pagination = scroller->paginationContainer.Get()) {
            for (int i = 0; i < pagination->transform().childCount(); ++i) Platform::Destroy(Child(pagination, i));
        }
    }
    // Makes FindSubPanels search again the next time the Switch layout is used.
    subPanels.clear();
    co_await Platform::NextFrame();
    SetShown(carsCanvas.Get(), true);
}

}  // namespace Tavrix
