/*
 * Combines the settings of the canvas groups found on an object and its ancestors. The three
 * queries share one upward walk and differ only in what they accumulate, so an object without
 * groups gets full alpha, interaction and blocking.
 */
#include "platform/widgets/CanvasGroup.h"

#include "platform/core/SceneObject.h"

namespace Tavrix::Platform {
namespace {

// Calls `use(group)` for each enabled group from `object` upward until one ignores its parents.
template <class F>
void EachGroup(const SceneObject& object, F use) {
    for (const SceneObject* o = &object; o; o = o->parentObject()) {
        bool stop = false;
        for (const auto& c : o->components()) {
            auto* g = ComponentCast<const CanvasGroup>(c.get());
            if (!g || !g->enabled() || g->IsDestroyPending()) continue;
            use(*g);
            // The stop takes effect only after the object's remaining components, so other groups
            // beside the one that ignores its parents still count.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}

}  // namespace

float GroupAlpha(const SceneObject& object) {
    float alpha = 1.f;
    EachGroup(object, [&](const CanvasGroup& g) { alpha *= g.alpha; });
    return alpha;
}

bool GroupsAllowInteraction(const SceneObject& object) {
    bool allow = true;
    EachGroup(object, [&](const CanvasGroup& g) { allow = allow && g.interactable; });
    return allow;
}

bool GroupsBlockRaycasts(const SceneObject& object) {
    bool blocks = true;
    EachGroup(object, [&](const CanvasGroup& g) { blocks = blocks && g.blocksRaycasts; });
    return blocks;
}

}  // namespace Tavrix::Platform
