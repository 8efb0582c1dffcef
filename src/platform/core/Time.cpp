/*
 * Returns the process-wide clock state to the same starting values its header declares.
 */
#include "platform/core/Time.h"

namespace Tavrix::Platform {

void Time::Reset() {
    delta = unscaledDelta = 0.f;
    fixedDelta = 0.02f;
    scale = 1.f;
    scaledTime = fixedTime = unscaledTotal = realtime = 0.0;
    frames = 0;
    targetFps = -1;
    inFixedStep = false;
}

}  // namespace Tavrix::Platform
