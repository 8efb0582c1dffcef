#pragma once
// The object templates the game loads by name: effects ("BlowerParticle", "Confetti", "ConfettiScreen",
// "ParticleBang", "ParticlePow", "ShieldPurple", "ScareSign"), markers ("FinnishLine"), cameras ("CameraGarage",
// "CarCamera", "TutorialCamera") and interface pieces ("CoinImage", "Card", "CarButton", "CarButtonTestdrive",
// "CarPanel", "PaginationToggle", "ProgressSegment").
#include "content/ContentAssets.h"

namespace Tavrix::Content {

void BuildNamedResources(ContentAssets& assets);

}  // namespace Tavrix::Content
