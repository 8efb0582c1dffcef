#pragma once
// The notification zone of an obstacle group: a trigger volume over the crossing. It lights up the hazards that are
// on the crossing, flashes the decal and taps a light haptic when a pedestrian steps onto it (once per pedestrian),
// and is where pedestrians decide to jump in fright. On its first frame it applies the remote switches: pedestrians
// turned off, car groups cut to one car. It falls silent for good after a crash.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TimedSequence.h"
#include "scenery/DecalColors.h"

namespace Tavrix::Platform {
class Collider;
class SpriteRenderer;
}  // namespace Tavrix::Platform

namespace Tavrix {

class CarController;
class GameController;
class PedestrianController;
class AICarController;

class EnemyNotification : public Platform::ComponentOf<EnemyNotification> {
public:
    static constexpr float kArmingSeconds = 0.5f;

    DecalType decalType = DecalType::Pedestrians;  // editor
    bool inactive = false;                         // editor: the zone ignores everything

    Platform::Ref<GameController> gameController;
    Platform::Ref<CarController> carController;
    Platform::Ref<Platform::SpriteRenderer> decal;
    int checkpoint = 0;
    bool gameOver = false;
    bool checkTrigger = false;
    Platform::SequenceHandle startCoroutine;

    void StartCheckingTrigger() { checkTrigger = true; }
    // Silent: switched off, not armed yet, inactive, after a crash, or its decal missing or off screen.
    bool IsSilent() const;

    void RemapRefs(const Platform::CloneMap& map) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnTriggerEnter(Platform::Collider& other) override;
    void OnTriggerStay(Platform::Collider& other) override;
    void OnTriggerExit(Platform::Collider& other) override;

private:
    Platform::TimedSequence FlashDecal(Platform::Ref<PedestrianController> pedestrian);
    // Whether `other` sits somewhere below the zone's group: only then can it be one of the group's hazards.
    bool UnderGroup(const Platform::Collider& other) const;
    PedestrianController* GroupPedestrian(Platform::Collider& other) const;
    AICarController* GroupCar(Platform::Collider& other) const;
    bool WatchesPedestrians() const { return decalType == DecalType::Pedestrians; }
    bool PedestriansSwitchedOff() const;

    bool DecalInView() const;

    // Whether the decal was in view at one moment (a frame, a step's time).
    struct View {
        bool known = false;
        long long frame = 0;
        double time = 0.0;
        const Platform::SpriteRenderer* sprite = nullptr;
        bool visible = false;
    };
    mutable View view;
    std::uint64_t crashedToken = 0;
    std::vector<Platform::Ref<PedestrianController>> flashedFor;
};

}  // namespace Tavrix
