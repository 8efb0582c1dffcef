#pragma once
// A canvas group: alpha, interactability and raycast blocking for everything below it. Groups multiply down the
// tree (alpha) and combine with "and" (interactable, blocksRaycasts) until a group that ignores its parents.
// A non-interactable group makes every button, toggle and slider below it unpressable; a group that does not
// block raycasts lets presses fall through its graphics to whatever is underneath.
#include "platform/core/Component.h"

namespace Tavrix::Platform {

class CanvasGroup final : public ComponentOf<CanvasGroup> {
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// What the enabled groups on `object` and above it say.
float GroupAlpha(const SceneObject& object);
bool GroupsAllowInteraction(const SceneObject& object);
bool GroupsBlockRaycasts(const SceneObject& object);

}  // namespace Tavrix::Platform
