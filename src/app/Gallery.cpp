#include "app/Gallery.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/Autopilot.h"
#include "car/CarController.h"
#include "game/GameController.h"
#include "passengers/ClientController.h"
#include "passengers/RideInterface.h"
#include "platform/core/Core.h"
#include "platform/input/InputSystem.h"
#include "platform/render/ParticleEffect.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "ui/UIManager.h"

namespace Tavrix::App {

using namespace Platform;

namespace {

constexpr int kGalleryPointer = 9100;

// The stages in the order a player meets them, which is also the contact sheet's order.
const char* const kStageOrder[] = {"loading",  "consent",  "start-menu", "tire-smoke", "riding",     "pickup",
                                   "message",  "drop-off", "crash",      "revive",     "game-over",
                                   "level-complete", "garage", "paint", "upgrades", "challenges",
                                   "daily-calendar", "settings", "gift", "deal"};

GameController* Controller() { return GameController::Instance(); }
UIManager* Interface() {
    GameController* gc = Controller();
    return gc ? gc->uIManager.Get() : nullptr;
}
CarController* PlayerCar() {
    GameController* gc = Controller();
    return gc && gc->currentCar ? gc->currentCar->GetComponent<CarController>() : nullptr;
}

bool Shown(const SceneObject* o) { return o && o->activeInHierarchy(); }

// Shown, and no canvas group above it still fading in.
bool Settled(const SceneObject* o) {
    if (!Shown(o)) return false;
    for (const SceneObject* p = o; p; p = p->parentObject()) {
        if (auto* group = p->GetComponent<CanvasGroup>(); group && group->alpha < 0.99f) return false;
    }
    return true;
}

SceneObject* Named(const char* name) { return SceneObject::Find(name); }

template <class T>
SceneObject* ObjectOf(const Ref<T>& ref) {
    T* t = ref.Get();
    return t ? &t->gameObject() : nullptr;
}

bool AnyClient(bool (*test)(const ClientController&)) {
    CarController* car = PlayerCar();
    if (!car) return false;
    for (const auto& ref : car->clientControllers) {
        if (const ClientController* c = ref.Get(); c && test(*c)) return true;
    }
    return false;
}

// The smoke the rear tires give off as the car pulls away, once it has had a moment to billow.
bool TireSmokeShows() {
    CarController* car = PlayerCar();
    if (!car || !car->active) return false;
    for (const auto& ref : car->tireMarks) {
        if (const ParticleEffect* smoke = ref.Get(); smoke && smoke->particleCount() >= 10) return true;
    }
    return false;
}

bool NoCrash() {
    CarController* car = PlayerCar();
    return !car || !car->crashed;
}

SceneObject* StartButton() {
    UIManager* ui = Interface();
    return ui ? ui->startButton.Get() : nullptr;
}

// The challenges button is the parent of its badge.
SceneObject* ChallengesButton() {
    UIManager* ui = Interface();
    SceneObject* dot = ui ? ObjectOf(ui->challengesButtonNotification) : nullptr;
    return dot ? dot->parentObject() : nullptr;
}

bool LevelAtLeast(int level) {
    GameController* gc = Controller();
    return gc && gc->level >= level;
}

// A rating star under the message bubble shows its lit colour (its fill is the star's first child).
bool AStarHasLit() {
    UIManager* ui = Interface();
    GameController* gc = Controller();
    const Transform* row = RideInterface::StarRow(ui);
    if (!gc || !row || row->localScale().x < 0.99f) return false;
    for (Image* star : RideInterface::Stars(ui)) {
        Transform* child = star && star->transform().childCount() > 0 ? star->transform().GetChild(0) : nullptr;
        const Image* fill = child ? child->gameObject().GetComponent<Image>() : nullptr;
        if (!fill || !star->gameObject().activeInHierarchy()) continue;
        const Color lit = gc->starActiveColor, c = fill->color;
        if (std::fabs(c.r - lit.r) + std::fabs(c.g - lit.g) + std::fabs(c.b - lit.b) < 0.03f) return true;
    }
    return false;
}

bool StartMenuReady() {
    UIManager* ui = Interface();
    return ui && Settled(ui->startButton.Get()) && !Shown(ui->consentCanvas.Get());
}

}  // namespace

// One step of the script. `open` (if any) is tapped once `before` holds; the stage's moment has come when `ready`
// holds; the picture is kept `settle` seconds later, then `after` runs. A stage not ready within `timeout` seconds
// of starting to wait is missing, for the reason `why`.
struct Gallery::Stage {
    std::string name;
    std::function<bool()> before;
    std::function<SceneObject*()> open;
    std::function<bool()> ready;
    double settle = 0.5;
    double timeout = 10.0;
    std::string why;
    std::function<void()> after;
    bool pauseAutopilot = true;
    // While the autopilot drives, it is held off the screen once this holds (so it does not answer a screen first).
    std::function<bool()> holdWhen;
    // The moment cannot come any more (`why` says why); `giveUp` leaves the game where the next stage expects it.
    std::function<bool()> hopeless;
    std::function<void()> giveUp;
    bool opened = false;
};

Gallery::Gallery(std::string dir, Autopilot& pilot) : folder(std::move(dir)), autopilot(pilot) {
    // Leaves a screen by its own close button, as a player would (closing may also bring the start menu back).
    auto closeWith = [this](const char* button, Ref<SceneObject> UIManager::*canvas) {
        return [this, button, canvas] {
            if (Tap(Named(button))) return;
            if (UIManager* ui = Interface()) ui->ClosePanelButton((ui->*canvas).Get());
        };
    };
    auto menuButton = [](auto UIManager::*field) {
        return [field]() -> SceneObject* {
            UIManager* ui = Interface();
            return ui ? ObjectOf(ui->*field) : nullptr;
        };
    };
    auto canvasShown = [](Ref<SceneObject> UIManager::*canvas) {
        return [canvas] {
            UIManager* ui = Interface();
            return ui && Settled((ui->*canvas).Get());
        };
    };
    auto drive = [this](AutopilotStyle style) {
        return [this, style] {
            autopilot.plan.style = style;
            autopilot.paused = false;
        };
    };

    script = {
        {"loading", nullptr, nullptr,
         // A few frames in, so the loading screen and its slider are drawn; the scene lasts only a moment.
         [] { return Engine::Current().scenes().GetActiveScene().buildIndex() == 0 && Time::frameCount() >= 4; },
         0.0, 10.0, "the loading scene did not show"},
        {"consent", nullptr, nullptr,
         [] {
             UIManager* ui = Interface();
             return ui && Settled(ui->consentCanvas.Get());
         },
         0.4, 30.0, "the consent screen did not open",
         [this] {
             if (UIManager* ui = Interface()) Tap(ObjectOf(ui->acceptConsentButton));
         }},
        {"start-menu", nullptr, nullptr, StartMenuReady, 1.0, 30.0, "the start menu did not open",
         drive(AutopilotStyle::Careful)},
        // The first pull-away of the ride: the start menu has gone, the car is still close to the camera.
        {"tire-smoke", nullptr, nullptr, TireSmokeShows, 0.4, 60.0, "the car did not pull away", nullptr, false},
        {"riding", nullptr, nullptr,
         [] {
             CarController* car = PlayerCar();
             return car && car->active && !car->autoStop && car->trs && car->trs->speed > 0.6f * car->maxSpeed;
         },
         // A couple of seconds in, when the start menu has slid away and the car is up to speed.
         2.0, 60.0, "the ride did not start", nullptr, false},
        {"pickup", nullptr, nullptr,
         [] { return AnyClient([](const ClientController& c) { return c.isMoving && !c.isFinished; }); }, 0.8,
         90.0, "no client was picked up", nullptr, false},
        {"message", nullptr, nullptr,
         [] {
             UIManager* ui = Interface();
             return ui && Settled(ui->messagePanel.Get());
         },
         1.6, 30.0, "the message bubble did not open", nullptr, false},
        // As the rating's stars light, under the client's line.
        {"drop-off", nullptr, nullptr,
         [] { return AnyClient([](const ClientController& c) { return c.isFinished; }) && AStarHasLit(); }, 0.2,
         120.0, "no client was dropped off", nullptr, false},
        {"level-complete", nullptr, nullptr,
         [] {
             UIManager* ui = Interface();
             return ui && Settled(ui->continueButtonLevelComplete.Get());
         },
         0.3, 240.0, "the level was not completed",
         [this] {
             autopilot.seeksHazards = true;
             autopilot.paused = false;
         },
         false,
         [] {
             UIManager* ui = Interface();
             return ui && Shown(ui->levelCompleteCanvas.Get());
         }},
        // The next level's ride is driven into a crossing hazard on purpose.
        {"crash", nullptr, nullptr,
         [] {
             CarController* car = PlayerCar();
             return car && car->crashed;
         },
         0.35, 240.0, "no hazard was hit in the ride that drove into them", nullptr, false, nullptr,
         // That ride ended at the finish line after all.
         [this] {
             CarController* car = PlayerCar();
             seekingRideStarted = seekingRideStarted || (car && car->active);
             UIManager* ui = Interface();
             return seekingRideStarted && ui && Settled(ui->continueButtonLevelComplete.Get());
         },
         [this] {
             if (UIManager* ui = Interface()) Tap(ui->continueButtonLevelComplete.Get());
         }},
        {"revive", nullptr, nullptr,
         [] {
             UIManager* ui = Interface();
             return ui && Settled(ui->revivePanel.Get());
         },
         0.8, 20.0, "no revive offer followed a crash in this session",
         [this] { Tap(Named("SkipReviveButton")); }, true, nullptr, NoCrash},
        {"game-over", nullptr, nullptr,
         [] {
             UIManager* ui = Interface();
             GameController* gc = Controller();
             // Once its quote has been typed in full: the screen is the quote as much as the buttons.
             const Text* quote = ui ? ui->quoteText.Get() : nullptr;
             return ui && gc && Settled(ui->gameOverPanel.Get()) && !Shown(ui->revivePanel.Get()) && quote &&
                    !gc->gameOverQuote.empty() && quote->text == gc->gameOverQuote;
         },
         0.3, 20.0, "no game-over screen with its quote followed a crash in this session",
         [this] {
             autopilot.seeksHazards = false;
             Tap(Named("RestartButton"));
         },
         true, nullptr, NoCrash, [this] { autopilot.seeksHazards = false; }},
        {"upgrades", StartMenuReady, nullptr, [] { return Settled(Named("speedUpgrade")); }, 0.6, 30.0,
         "the start menu shows no upgrade cards"},
        {"garage", StartMenuReady, menuButton(&UIManager::carsButtonPanel), canvasShown(&UIManager::carsCanvas), 0.8,
         4.0, "the garage button opens nothing yet"},
        // In the garage, a paint job tried on the car.
        {"paint", [] { return Settled(Named("Paint3")); }, [] { return Named("Paint3"); },
         [] { return Settled(Named("Paint3")); }, 0.8, 4.0, "the garage shows no paint jobs yet",
         closeWith("closePanelButton", &UIManager::carsCanvas), true, nullptr,
         [] {
             UIManager* ui = Interface();
             return !ui || !Shown(ui->carsCanvas.Get());
         }},
        {"daily-calendar", StartMenuReady, menuButton(&UIManager::dailyRewardButtonPanel),
         canvasShown(&UIManager::dailyRewardsCanvas), 0.8, 4.0, "the daily-rewards button opens nothing yet",
         closeWith("CloseDailyRewardsButton", &UIManager::dailyRewardsCanvas)},
        {"settings", StartMenuReady, menuButton(&UIManager::settingsButton), canvasShown(&UIManager::settingsCanvas),
         0.8, 4.0, "the settings button opens nothing yet",
         [this, closeWith] {
             closeWith("CloseSettingsButton", &UIManager::settingsCanvas)();
             autopilot.paused = false;  // on to the level where the challenges open
         }},
        // The challenges button comes on the third level's start menu; the autopilot plays on until then and is held
        // there, before it claims anything, while the panel is looked at.
        {"challenges", [] { return StartMenuReady() && Settled(ChallengesButton()); }, ChallengesButton,
         canvasShown(&UIManager::dailyChallengesCanvas), 0.8, 300.0, "the challenges button did not come",
         [this, closeWith] {
             closeWith("CloseChallengesButton", &UIManager::dailyChallengesCanvas)();
             autopilot.paused = false;
         },
         false, [] { return LevelAtLeast(3) && Shown(StartButton()); }},
        // The autopilot plays on to the levels that bring a car deal and a gift, held while each panel shows.
        {"deal", nullptr, nullptr, canvasShown(&UIManager::dealCanvas), 1.6, 400.0,
         "the game did not offer one in this session", [this] { autopilot.paused = false; }, false,
         [] {
             UIManager* ui = Interface();
             return ui && Shown(ui->dealCanvas.Get());
         }},
        {"gift", nullptr, nullptr, canvasShown(&UIManager::giftCanvas), 1.6, 400.0,
         "the game did not offer one in this session", [this] { autopilot.paused = false; }, false,
         [] {
             UIManager* ui = Interface();
             return ui && Shown(ui->giftCanvas.Get());
         }},
    };
}

Gallery::~Gallery() = default;

bool Gallery::Prepare(std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder)) {
        if (error) *error = "cannot make the gallery folder '" + folder + "': " + (ec ? ec.message() : "not a folder");
        return false;
    }
    autopilot.paused = true;
    return true;
}

bool Gallery::Tap(SceneObject* button) {
    if (!button) return false;
    auto* rect = button->GetComponent<RectTransform>();
    if (!rect) return false;
    Engine::Current().System<InputSystem>().PressPointer(kGalleryPointer, rect->screenCenter());
    pendingRelease = 2;
    return true;
}

bool Gallery::Keep(const std::string& name, const std::function<RgbaImage()>& frame) {
    for (const Picture& p : shots) {
        if (p.name == name) return true;
    }
    int index = 0;
    for (const char* n : kStageOrder) {
        ++index;
        if (name == n) break;
    }
    char file[64];
    std::snprintf(file, sizeof file, "%02d-%s.png", index, name.c_str());
    std::string problem;
    if (!WritePng(folder + "/" + file, frame(), &problem)) {
        failed = true;
        writeError = problem;
        return false;
    }
    shots.push_back({name, file, ""});
    Log::Info("gallery: " + std::string(file));
    return true;
}

void Gallery::Miss(const std::string& name, const std::string& why) {
    for (const Picture& p : shots) {
        if (p.name == name) return;
    }
    shots.push_back({name, "", why});
    Log::Info("gallery: no picture of " + name + ": " + why);
}

bool Gallery::AfterFrame(const std::function<RgbaImage()>& frame) {
    if (failed) return false;
    if (pendingRelease > 0 && --pendingRelease == 0) {
        Engine::Current().System<InputSystem>().ReleasePointer(kGalleryPointer);
    }
    if (current >= script.size()) return false;
    const double now = Time::unscaledTime();
    Stage& stage = script[current];
    if (stageStarted < 0.0) {
        stageStarted = now;
        Log::Info("gallery: waiting for " + stage.name);
        if (stage.pauseAutopilot) autopilot.paused = true;
    }
    if (stage.holdWhen && stage.holdWhen()) autopilot.paused = true;
    auto next = [&] {
        ++current;
        stageStarted = settleUntil = -1.0;
    };
    if (settleUntil >= 0.0) {
        if (now < settleUntil) return true;
        if (!Keep(stage.name, frame)) return false;
        if (stage.after) stage.after();
        next();
        return true;
    }
    if (stage.hopeless && stage.hopeless()) {
        Miss(stage.name, stage.why);
        if (stage.giveUp) stage.giveUp();
        next();
        return true;
    }
    if (stage.before && !stage.opened && !stage.before()) {
        if (now - stageStarted > stage.timeout + 30.0) {
            Miss(stage.name, "the screen it opens from did not come back");
            next();
        }
        return true;
    }
    if (stage.open && !stage.opened && pendingRelease == 0) {
        if (!Tap(stage.open())) {
            Miss(stage.name, stage.why + " (no button for it)");
            next();
            return true;
        }
        stage.opened = true;
        stageStarted = now;  // the wait for the screen starts with the tap
        return true;
    }
    if (stage.ready && stage.ready()) {
        settleUntil = now + stage.settle;
        return true;
    }
    if (now - stageStarted > stage.timeout) {
        Miss(stage.name, stage.why);
        if (stage.after && stage.open) stage.after();
        next();
    }
    return true;
}

bool Gallery::Finish(std::string* error) {
    if (failed) {
        if (error) *error = "a picture could not be written: " + writeError;
        return false;
    }
    for (const char* name : kStageOrder) {
        bool known = false;
        for (const Picture& p : shots) known = known || p.name == name;
        if (!known) Miss(name, std::string(name) == "gift" || std::string(name) == "deal"
                                   ? "the game did not offer one in this session"
                                   : "the session ended before this stage");
    }
    std::map<std::string, const Picture*> byName;
    for (const Picture& p : shots) byName[p.name] = &p;
    std::ofstream html(folder + "/index.html");
    html << "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Tavrix gallery</title>\n<style>"
            "body{font-family:sans-serif;background:#14213d;color:#fff;margin:24px}"
            ".sheet{display:flex;flex-wrap:wrap;gap:18px}"
            "figure{margin:0;width:216px;text-align:center}"
            "figure img{width:216px;border-radius:8px;display:block}"
            ".missing{width:216px;height:384px;border:2px dashed #8d99ae;border-radius:8px;display:flex;"
            "align-items:center;justify-content:center;color:#8d99ae;padding:12px;box-sizing:border-box}"
            "figcaption{margin-top:6px}</style></head>\n<body>\n<h1>Tavrix gallery</h1>\n<div class=\"sheet\">\n";
    int index = 0;
    for (const char* name : kStageOrder) {
        ++index;
        const Picture& p = *byName[name];
        html << "<figure>";
        if (!p.file.empty()) {
            html << "<a href=\"" << p.file << "\"><img src=\"" << p.file << "\" alt=\"" << name << "\"></a>";
        } else {
            html << "<div class=\"missing\">missing: " << p.missing << "</div>";
        }
        html << "<figcaption>" << index << ". " << name << "</figcaption></figure>\n";
    }
    html << "</div>\n</body></html>\n";
    if (!html) {
        if (error) *error = "cannot write " + folder + "/index.html";
        return false;
    }
    return true;
}

}  // namespace Tavrix::App
