#pragma once
// The backend demo: a toy block of town — a loop of road with a centre line and pavements, cheerful houses, trees,
// a park with a fountain and a pond — and a taxi driving round it with a chase camera, coins to pick up, an engine
// note that follows the taxi's speed and a small interface (title, coin counter, speed gauge, lap progress). It is
// built only from the platform's components, so it shows them working; with no window it runs headless just the
// same (`tavrix --headless --demo`).
//
// Holding anything (mouse button, touch, key) makes the taxi go faster, as the finger does in the game.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Tavrix::Platform {
class AudioClip;
class AudioSource;
class CanvasGroup;
class EngineSoundSynth;
class Image;
class LineRenderer;
class MeshRenderer;
class ParticleEffect;
class RouteMover;
class RouteSpline;
class Slider;
class Text;
class Toggle;
class TrailRenderer;
class Transform;
}  // namespace Tavrix::Platform

namespace Tavrix::Content::Demo {

// Drives the taxi round its loop: cruising on the straights, easing off for the corners, faster while anything is
// held; turns the wheels, revs the engine note through its gears and leaves trails while speeding.
class DemoDriver : public Platform::ComponentOf<DemoDriver> {
public:
    Platform::Ref<Platform::RouteMover> mover;
    Platform::Ref<Platform::EngineSoundSynth> engineSound;
    std::vector<Platform::Ref<Platform::Transform>> wheels;
    std::vector<Platform::Ref<Platform::TrailRenderer>> trails;
    float cruiseSpeed = 10.f;  // route units a second
    float boostSpeed = 17.f;   // while held
    float cornerSpeed = 6.5f;  // through the corners
    float acceleration = 5.f;
    float braking = 9.f;
    float lookAhead = 14.f;  // how far ahead a corner makes it slow down

    float speed() const { return currentSpeed; }
    bool boosting() const { return boost; }
    float rpm() const { return currentRpm; }
    int gear() const { return currentGear; }

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Update() override;

private:
    float currentSpeed = 0.f;
    float currentRpm = 900.f;
    int currentGear = 1;
    float wheelTurn = 0.f;
    bool boost = false;
};

// Runs the town around the taxi: coins spin and are picked up (a burst, a chime, the counter bumps), laps are
// counted, the guide line runs ahead of the taxi, the parked van lights up as the taxi comes near, and the
// interface shows it all.
class DemoTown : public Platform::ComponentOf<DemoTown> {
public:
    Platform::Ref<Platform::Transform> car;
    Platform::Ref<DemoDriver> driver;
    Platform::Ref<Platform::RouteSpline> route;
    Platform::Ref<Platform::RouteMover> mover;
    std::vector<Platform::Ref<Platform::Transform>> coins;
    Platform::Ref<Platform::ParticleEffect> coinBurst;
    Platform::Ref<Platform::AudioSource> chimes;
    std::shared_ptr<Platform::AudioClip> coinClip;
    Platform::Ref<Platform::LineRenderer> guideLine;
    Platform::Ref<Platform::MeshRenderer> van;
    float vanWarningDistance = 16.f;
    Platform::Ref<Platform::Transform> waverArm;  // a pedestrian by the crossing waves at the taxi

    // The interface.
    Platform::Ref<Platform::Text> title;
    Platform::Ref<Platform::Text> coinText;
    Platform::Ref<Platform::Transform> coinIcon;
    Platform::Ref<Platform::Text> speedText;
    Platform::Ref<Platform::Image> speedGauge;
    Platform::Ref<Platform::Slider> lapProgress;
    Platform::Ref<Platform::Text> lapText;
    Platform::Ref<Platform::CanvasGroup> hint;
    Platform::Ref<Platform::Toggle> soundToggle;

    // The sound toggle's listener: the listener's volume on or off.
    void SetSound(bool on);

    int coinsCollected() const { return collected; }
    int lap() const { return laps; }

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Start() override;
    void Update() override;

private:
    void CollectCoins();
    void UpdateGuideLine();
    void UpdateInterface();

    int collected = 0;
    int laps = 1;
    float lastDistance = 0.f;
    int shownCoins = -1;
    int shownSpeed = -1;
    int shownPercent = -1;
};

// Builds the whole demo into the active scene and returns its town. The random layout (trees, flowers) has its
// own fixed seed: the game's random sequence is left alone and every run looks the same.
DemoTown& BuildDemo();

}  // namespace Tavrix::Content::Demo
