#pragma once
// The daily systems' content: the test drive's garage and offer elements, the daily-rewards calendar window (its
// clock, its day list from the tuning, its entry template) and the challenge order.
#include "content/InterfaceBindings.h"
#include "content/SceneBuilder.h"

namespace Tavrix {
class TestdriveController;
class DailyChallengesController;
}  // namespace Tavrix

namespace Tavrix::Content {

// The template of one calendar day ("DailyRewardEntry").
void BuildDailyRewardEntryTemplate();
// Binds the test drive to its elements and builds the calendar on the element that holds its window.
void BindDailySystems(TestdriveController& testdrive, DailyChallengesController& challenges,
                      const InterfaceBindings& bindings, const SceneContent& content);

}  // namespace Tavrix::Content
