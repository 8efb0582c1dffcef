#pragma once
// Engine sound records of the car catalogue. The engine note itself is synthesised from the RPM
// (EngineSoundSynth); these records only describe which kind of engine a car has and how a recording would be
// pitched, and nothing in the ride reads them.
#include <memory>

namespace Tavrix::Platform {
class AudioClip;
}

namespace Tavrix {

enum class Engines { Muscle = 0, Performance = 1, Gas = 2, Diesel = 3 };

struct EngineSound {
    Engines engine = Engines::Muscle;
    std::shared_ptr<Platform::AudioClip> audioClip;
    float minRPMPitch = 1.f;
    float maxRPMPitch = 1.f;
};

}  // namespace Tavrix
