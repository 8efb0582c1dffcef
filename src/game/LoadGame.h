#pragma once
// The loading scene's boot: works out the level to play and loads the game scene that holds it in the background,
// with a progress slider. On a launch that has never read remote values it holds the new scene back until the
// remote configuration fetch has ended, so the controller can read the values on its first frame.
#include "platform/core/Component.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Ref.h"
#include "platform/core/TimedSequence.h"
#include "platform/widgets/Slider.h"

namespace Tavrix {

class LoadGame : public Platform::ComponentOf<LoadGame> {
public:
    Platform::Ref<Platform::Slider> loadingSlider;
    int level = 1;           // the level whose game scene is loaded
    bool customLvl = false;  // developer option: start at debugLevel (and save it)
    int debugLevel = 1;
    bool remoteConfigs = false;  // the save store had "remoteConfigs" when the scene opened

    Platform::TimedSequence LoadScene();

    void RemapRefs(const Platform::CloneMap& map) override { map.Remap(loadingSlider); }

protected:
    void Awake() override;
};

}  // namespace Tavrix
