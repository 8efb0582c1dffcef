#pragma once
// One row of the daily-challenges screen; the challenges fill it.
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"

namespace Tavrix {

struct ChallengePanel {
    Platform::Ref<Platform::Text> challengeName;
    Platform::Ref<Platform::Text> progressionText;
    Platform::Ref<Platform::Text> rewardText;
    Platform::Ref<Platform::Image> buttonImage;
    Platform::Ref<Platform::Image> fillCurrentProgress;
    Platform::Ref<Platform::Image> fillTargetProgress;
    Platform::Ref<Platform::SceneObject> checkMark;
};

}  // namespace Tavrix
