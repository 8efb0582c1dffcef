/*
 * Gives the object a RectTransform on Awake if it lacks one, and looks it up again at each
 * request.
 */
#include "platform/widgets/Graphic.h"

#include "platform/core/SceneObject.h"
#include "platform/widgets/RectTransform.h"

namespace Tavrix::Platform {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

void Graphic::Awake() { gameObject().GetOrAddComponent<RectTransform>(); }

}  // namespace Tavrix::Platform
