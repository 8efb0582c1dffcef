#pragma once
// Interface elements are shown and hidden by activating their scene objects. An element the scene does not have is
// left alone, so a screen built without some optional panel still opens.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace Tavrix {

inline void SetShown(Platform::SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
// A component stands for the object it sits on.
inline void SetShown(const Platform::Component* component, bool shown) {
    if (component) component->gameObject().SetActive(shown);
}
template <class T>
void SetShown(const Platform::Ref<T>& element, bool shown) {
    SetShown(element.Get(), shown);
}

}  // namespace Tavrix
