// ClientController: the ride timer and its fare display, the message panel (slides, typing, custom lines), the
// star animation and the fare's coins.
#include <string>

#include "car/CarController.h"
#include "game/GameController.h"
#include "passengers/ClientController.h"
#include "passengers/RideInterface.h"
#include "passengers/RideRating.h"
#include "platform/core/Objects.h"
#include "platform/core/Time.h"
#include "platform/render/Renderer.h"
#include "platform/services/Analytics.h"
#include "platform/tween/Tween.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/WidgetTweens.h"
#include "ui/UIManager.h"

namespace Tavrix {

using Platform::Vec2;
using Platform::Vec3;

namespace {

constexpr Vec3 kTimerPunch{0.4f, 0.4f, 0.4f};
constexpr float kTimerPunchSeconds = 0.4f;
constexpr float kOneStarPulsePause = 4.f;

// Bytes in the UTF-8 sequence that starts with `lead`, so a message is typed a whole character at a time.
std::size_t Utf8Length(unsigned char lead) {
    // The lead byte 0xE2 gives 3 and plain ASCII 0x41 gives 1. A stray continuation byte such as
    // 0x82 also gives 1, so typing moves forward even on malformed text.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The image that shows a star's colour: the star's first child.
Platform::Image* StarFill(Platform::Image& star) {
    // Null for a star without children or whose first child has no image; the callers skip such a
    // star's colour.
    Platform::Transform* child = star.transform().childCount() > 0 ? star.transform().GetChild(0) : nullptr;
    return child ? child->gameObject().GetComponent<Platform::Image>() : nullptr;
}

// The portrait: the first child of the portrait frame's first child.
Platform::Image* Portrait(const UIManager* ui) {
    Platform::Image* frame = RideInterface::ClientImage(ui);
    // Each level of the hierarchy is checked before going down, so an interface laid out
    // differently gives null and the portrait is simply not changed.
    if (!frame || frame->transform().childCount() == 0) return nullptr;
    Platform::Transform* inner = frame->transform().GetChild(0);
    if (inner->childCount() == 0) return nullptr;
    return inner->GetChild(0)->gameObject().GetComponent<Platform::Image>();
}

}  // namespace

// Update calls this once a frame while the client rides. The timer text is rewritten on each call,
// the fare and its colour just when the ride drops into another star state.
void ClientController::RideTimerStep(float dt) {
    currentTime += dt;
    // The display stops at zero while currentTime runs on.
    remainingTime = std::max(bestTime - currentTime, 0.f);

    const std::string shown = RideRating::FormatTimer(remainingTime);
    // Relies on the text holding a colon. Without one, find returns npos, npos + 1 wraps to 0, and
    // both parts become the whole string.
    minutes = shown.substr(0, shown.find(':'));
    seconds = shown.substr(shown.find(':') + 1);
    UIManager* ui = Interface();
    if (Platform::Text* timer = RideInterface::TimerText(ui)) timer->text = minutes + ":" + seconds;

    GameController* controller = gameController.Get();
    if (!controller) return;
    Platform::Transform* timerPanel = RideInterface::TimerPanel(ui);
    // StartRide enlarges the panel to 1.2 some seconds after the greeting. Until then there is no
    // punch, and a true value here also proves timerPanel is not null.
    const bool panelEnlarged = timerPanel && timerPanel->localScale().x > 1.f;

    // The display only moves forward: three stars → two → one, each state entered once per ride.
    if (currentTime < bestTime * 0.5f) {
        // With 40 seconds allowed, this state lasts while currentTime is below 20, the two-star
        // state from 20 to just under 40, and the one-star state from 40 on.
        if (!threeStars) {
            threeStars = true;
            ShowFare(controller->cashEarnedGoodRide, RideInterface::GoodRideColor(ui));
        }
    } else if (currentTime < bestTime) {
        if (!twoStars) {
            twoStars = true;
            ShowFare(controller->cashEarnedOkRide, RideInterface::OkRideColor(ui));
            if (panelEnlarged) Platform::Tween::PunchScale(*timerPanel, kTimerPunch, kTimerPunchSeconds, 0, 0.f);
        }
    } else if (!oneStar) {
        oneStar = true;
        ShowFare(controller->cashEarnedBadRide, RideInterface::BadRideColor(ui));
        // Checked just once, as oneStar is already set: a panel not yet enlarged at this moment
        // gets no pulse for the rest of the ride.
        if (panelEnlarged) {
            // One round is a 0.4-second punch and a 4-second pause, repeated without end. The
            // handle is kept because FinishRide has to kill it.
            oneStartSequence =
                Platform::Sequence::Create()
                    .Append(Platform::Tween::PunchScale(*timerPanel, kTimerPunch, kTimerPunchSeconds, 0, 0.f))
                    .AppendInterval(kOneStarPulsePause)
                    .SetLoops(-1);
        }
    }
}

// Turns a cash rate into the amount on the label, using the distance StartRide stored, and gives
// the fare and the timer the same colour.
void ClientController::ShowFare(int cashRate, const Platform::Color& color) {
    GameController* controller = gameController.Get();
    if (!controller) return;
    UIManager* ui = Interface();
    if (Platform::Text* fare = RideInterface::PotentialMoneyText(ui)) {
        // The label is laid out as "$" and the amount: the amount alone reads as a score.
        fare->text = "$" + std::to_string(RideRating::PotentialFare(distance, controller->level, cashRate));
        fare->color = color;
    }
    if (Platform::Text* timer = RideInterface::TimerText(ui)) timer->color = color;
}

void ClientController::UpdateMessagePanel(bool isOn, Platform::SpritePtr sprite, std::string message, bool rating,
                                          int starsNumber) {
    (void)isOn;
    UIManager* ui = Interface();
    if (Platform::Image* portrait = Portrait(ui)) portrait->sprite = std::move(sprite);
    // TypeMessage appends to whatever the label holds, so the old text has to be cleared before
    // the new typing begins.
    if (Platform::Text* text = RideInterface::MessageText(ui)) text->text.clear();
    // Raised here and not when the stars start, so a pickup made while the message is still being
    // typed already sees the rating coming.
    if (rating) ratingPending = true;
    // An earlier message still being typed goes on: it may have a rating to show at its end.
    StartSequence(TypeMessage(std::move(message), rating, starsNumber));
}

// Waits a second, which covers the portrait's 0.75-second slide, then adds one character per
// frame. After a further half second a rated message hands over to RatingCoroutine.
Platform::TimedSequence ClientController::TypeMessage(std::string message, bool rating, int starsNumber) {
    co_await Platform::WaitSeconds{1.f};
    std::size_t position = 0;
    while (position < message.size()) {
        const std::size_t length = Utf8Length(static_cast<unsigned char>(message[position]));
        // The label is looked up for each character because the interface can change between
        // frames. append stops at the end of the string, so a cut-off last character cannot read
        // past it.
        if (Platform::Text* text = RideInterface::MessageText(Interface()))
            text->text.append(message, position, length);
        position += length;
        if (position < message.size()) co_await Platform::NextFrame{};
    }
    co_await Platform::WaitSeconds{0.5f};
    if (rating) {
        GameController* controller = gameController.Get();
        const bool tutorialLevel = controller && controller->level == 1;
        // Level 1 lights three stars whatever the ride earned; rideStars and the fare keep the
        // real rating.
        ratingCoroutine = StartSequence(RatingCoroutine(tutorialLevel ? 3 : starsNumber));
    }
}

// Brings the panel in as a chain: the portrait slides to its place in 0.75 seconds, and its
// completion makes the bubble grow in another 0.5. Without a portrait frame that growth does not
// start.
void ClientController::MessagePanelIn() {
    UIManager* ui = Interface();
    if (Platform::RectTransform* rect = messageRect.Get()) {
        Platform::Tween::AnchorPos(*rect, messagePanelInitialPos, 0.5f);
    }
    if (Platform::RectTransform* portrait = clientImageRect.Get()) {
        const Vec3 rest = RideInterface::ClientImageDefaultPos(ui);
        // The callback captures a Ref and not `this`, so it still works if the client or the panel
        // is gone by the time the slide ends.
        Ref<Platform::RectTransform> panel = messageRect;
        Platform::Tween::AnchorPos(*portrait, Vec2(rest.x, rest.y), 0.75f)
            .SetEase(Platform::Ease::InOutSine)
            .OnComplete([panel] {
                if (Platform::RectTransform* rect = panel.Get()) {
                    Platform::Tween::Scale(rect->transform(), Vec3(1.f), 0.5f).SetEase(Platform::Ease::InCubic);
                }
            });
    }
    // Shrinks the star row, so a new message does not appear with the stars of the previous
    // rating.
    if (Platform::Transform* row = RideInterface::StarRow(ui)) {
        Platform::Tween::Scale(*row, Vec3(0.f), 0.5f).SetEase(Platform::Ease::InCubic);
    }
}

// The reverse chain: the bubble shrinks first and the portrait slides out once that is done. The
// bubble also returns to its resting position, in case a rating had raised it.
void ClientController::MessagePanelOut() {
    UIManager* ui = Interface();
    if (Platform::RectTransform* rect = messageRect.Get()) {
        const Vec3 out = RideInterface::ClientImageOutPos(ui);
        Ref<Platform::RectTransform> portrait = clientImageRect;
        Platform::Tween::Scale(rect->transform(), Vec3(0.f), 0.5f)
            .SetEase(Platform::Ease::OutCubic)
            .OnComplete([portrait, out] {
                if (Platform::RectTransform* image = portrait.Get()) {
                    Platform::Tween::AnchorPos(*image, Vec2(out.x, out.y), 0.75f).SetEase(Platform::Ease::InOutSine);
                }
            });
        Platform::Tween::AnchorPos(*rect, messagePanelInitialPos, 0.5f);
    }
}

// Lights the stars one after another. Two half-second steps raise the bubble and open the row,
// then each star takes half a second, so three stars need about 2.5 seconds.
Platform::TimedSequence ClientController::RatingCoroutine(int starsNumber) {
    GameController* controller = gameController.Get();
    UIManager* ui = Interface();
    const Platform::Color inactive = controller ? controller->starInactiveColor : Platform::Color::White();
    // The star images are shared between rides, so the colours of the last rating are reset before
    // the row becomes visible.
    for (Platform::Image* star : RideInterface::Stars(ui)) {
        star->SetEnabled(true);
        if (Platform::Image* fill = StarFill(*star)) fill->color = inactive;
    }
    // Logs the number of stars shown, which is 3 on level 1; ReportRideCompletion is given the
    // real rating instead.
    Platform::Analytics::Instance().LogEvent("rating_" + std::to_string(starsNumber));
    if (Platform::RectTransform* rect = messageRect.Get()) {
        Platform::Tween::AnchorPos(*rect, rect->anchoredPosition() + Vec2(0.f, rect->height()), 0.5f);
    }
    co_await Platform::WaitSeconds{0.5f};

    if (Platform::Transform* row = RideInterface::StarRow(Interface())) {
        Platform::Tween::Scale(*row, Vec3(1.f), 0.5f).SetEase(Platform::Ease::InCubic);
    }
    co_await Platform::WaitSeconds{0.5f};

    for (int i = 0; i < starsNumber; ++i) {
        // The list holds raw pointers, so it is fetched again after each wait. If the interface
        // has fewer stars than the rating, the loop ends early.
        std::vector<Platform::Image*> stars = RideInterface::Stars(Interface());
        if (i >= static_cast<int>(stars.size())) break;
        controller = gameController.Get();
        const Platform::Color lit = controller ? controller->starActiveColor : Platform::Color::White();
        if (Platform::Image* fill = StarFill(*stars[static_cast<std::size_t>(i)])) {
            Platform::Tween::ColorTo(*fill, lit, 0.5f);
        }
        co_await Platform::WaitSeconds{0.5f};
    }
    co_await Platform::NextFrame{};
    ratingCoroutine = {};
    // Cleared last, after the final star's half second: this is what the next client's StartRide
    // is waiting for.
    ratingPending = false;
}

void ClientController::CustomMessage(std::string message, float duration) {
    // Stopping a fade-out half way would leave the car held and the character half there: finish it at once.
    const bool wasFading = fadeOut.IsRunning();
    StopAllSequences();
    if (wasFading) {
        if (Platform::Renderer* r = renderer.Get()) r->SetEnabled(false);
        if (CarController* car = carController.Get()) car->autoStop = false;
    }
    StartSequence(CustomMessageSequence(std::move(message), duration));
}

// Sets the whole text in one go, without TypeMessage, so the hint can be read as soon as the
// bubble has grown.
Platform::TimedSequence ClientController::CustomMessageSequence(std::string message, float duration) {
    MessagePanelIn();
    UIManager* ui = Interface();
    if (Platform::Image* portrait = Portrait(ui)) portrait->sprite = clientSprite;
    if (Platform::Text* text = RideInterface::MessageText(ui)) text->text = message;
    co_await Platform::WaitSeconds{duration};
    MessagePanelOut();
}

// Sends the coins one at a time, at least 0.01 seconds apart, so 50 coins need half a second or
// more. The character's position is read for each coin because it is walking away meanwhile; coins
// start 3 units above it.
Platform::TimedSequence ClientController::GetCoins(int coinsNumber) {
    for (int i = 0; i < coinsNumber; ++i) {
        CarController* car = carController.Get();
        Platform::SceneObject* character = Character();
        if (car && character) {
            car->TakeCoin(character->transform().position() + Vec3(0.f, 3.f, 0.f),
                          RideInterface::CoinImage(Interface()), false);
        }
        co_await Platform::WaitSeconds{0.01f};
    }
}

// Credits the prize and refreshes both wallet labels, the one in play and the one for the
// completed level. A null coin is accepted and the prize still counts.
void ClientController::TakeCoin(Platform::SceneObject* coin, int prize) {
    if (coin) Platform::Destroy(coin);
    GameController* controller = gameController.Get();
    if (!controller) return;
    controller->coins += prize;
    UIManager* ui = Interface();
    const std::string wallet = std::to_string(controller->coins);
    if (Platform::Text* text = RideInterface::CoinsText(ui)) text->text = wallet;
    if (Platform::Text* text = RideInterface::CoinsTextLevelComplete(ui)) text->text = wallet;
}

}  // namespace Tavrix
