// The daily-rewards calendar: one claim every 24 hours in order, the wrap after the last day, the countdown, the
// window's day states, and a wall clock that jumps.
#include <gtest/gtest.h>

#include "persistence/SaveKeys.h"
#include "platform/core/Core.h"
#include "platform/storage/SaveStore.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "rewards/DailyRewardsInterface.h"
#include "support/TestWorld.h"

using namespace Tavrix;
using namespace Tavrix::RewardSystem;

namespace {

namespace P = Tavrix::Platform;
using P::Clock;
using P::DateTime;
using State = DailyRewardUI::DailyRewardState;

// Each test drives the calendar through a simulated clock and an in-memory store. Build wires a
// calendar and its window on one holder object; a test then sets the clock or writes the stored
// claim directly, and lets frames run or calls the check itself. It reads the result from
// availableReward, the window's entry states and the preferences. Build has to come before
// anything that uses the window, since the window is reached through DailyRewards::instance().
class DailyRewardsTest : public Testing::TestWorld {
protected:
    DailyRewardsTest() {
        P::SaveStore::OpenInMemory();
        Clock::SetSimulated(DateTime::FromParts(2027, 1, 10, 10, 0, 0));
    }

    // The calendar with `days` cash rewards (100, 200, …) and its window.
    DailyRewards& Build(int days = 7) {
        // The template has to exist before the window is wired, because the window's
        // dailyRewardTemplate is looked up by the name "Entry" further down.
        auto& entry = engine().resources().CreateTemplate("Entry").root();
        entry.AddComponent<P::RectTransform>();
        auto& ui = entry.AddComponent<DailyRewardUI>();
        ui.imageRewardBackground = &entry.AddComponent<P::Image>();

        P::SceneObject& holder = P::CreateUIObject("DailyRewards");
        auto& clock = holder.AddComponent<DailyRewards>();
        // Day d pays 100 × d, so seven days run from 100 to 700. With days = 0 the loop adds
        // nothing and the calendar starts with an empty list.
        for (int d = 1; d <= days; ++d) clock.rewards.push_back({"$", true, 100 * d, false, 0});
        auto& window = holder.AddComponent<DailyRewardsInterface>();
        P::SceneObject& canvas = P::CreateUIObject("Canvas", &holder);
        canvas.AddComponent<P::Canvas>();
        window.canvas = &canvas;
        window.dailyRewardTemplate = engine().resources().FindTemplate("Entry");
        window.dailyRewardsGroup = P::CreateUIObject("List", &canvas).GetComponent<P::RectTransform>();
        window.textTimeDue = &P::CreateUIObject("Due", &canvas).AddComponent<P::Text>();
        P::SceneObject& reward = P::CreateUIObject("Reward", &canvas);
        window.panelReward = &reward;
        window.buttonClaim = &P::CreateUIObject("Claim", &reward).AddComponent<P::Button>();
        window.buttonClose = &P::CreateUIObject("Close", &reward).AddComponent<P::Button>();
        holder.AddComponent<IntegrationDailyRewards>();
        // No frame runs until every field of the window is set, so whatever the components do in
        // their first frames finds a complete window.
        Step(2);
        return clock;
    }
    DailyRewardsInterface& Window() { return *DailyRewards::instance()->GetComponent<DailyRewardsInterface>(); }
    // One state per entry in calendar order: index 0 is day 1.
    std::vector<State> States() {
        std::vector<State> out;
        for (const auto& e : Window().entries()) out.push_back(e->state);
        return out;
    }
    // The frame between the new time and the claim lets the calendar see that time first. The
    // claim goes straight to the window's handler, not through a click on the button.
    void ClaimAt(const DateTime& when) {
        Clock::SetSimulated(when);
        Step(1);
        Window().ClaimButton();
    }
};

TEST_F(DailyRewardsTest, TheFirstLaunchOffersDayOneWithNoCountdown) {
    DailyRewards& clock = Build();
    EXPECT_EQ(clock.availableReward, 1);
    EXPECT_EQ(States().front(), State::UNCLAIMED_AVAILABLE);
    EXPECT_EQ(Window().textTimeDue->text, DailyRewardsInterface::kReadyText);
    EXPECT_TRUE(Window().buttonClaim->gameObject().activeSelf());
}

TEST_F(DailyRewardsTest, OneClaimEveryTwentyFourHoursInOrder) {
    DailyRewards& clock = Build();
    int heard = 0;
    clock.onClaimPrize.AddListener([&](int day) { heard = day; });
    ClaimAt(DateTime::FromParts(2027, 1, 10, 10, 0, 0).AddSeconds(0.5));
    EXPECT_EQ(heard, 1);
    // A second claim at the same moment: the stored day has to stay at 1 instead of moving on to
    // 2.
    Window().ClaimButton();
    EXPECT_EQ(P::PreferenceStore::Current().GetInt(SaveKeys::Preferences::lastReward), 1) << "one claim only";

    // At 09:59:00.5 there are 59.5 seconds left until 10:00:00, and the label shows the whole
    // seconds, 59. The half second keeps the reading away from a change of second while the two
    // frames run.
    Clock::SetSimulated(DateTime::FromParts(2027, 1, 11, 9, 59, 0).AddSeconds(0.5));
    Step(2);
    EXPECT_EQ(clock.availableReward, 0);
    EXPECT_EQ(Window().textTimeDue->text, "Come back in 00:00:59 for your next reward");
    EXPECT_FALSE(Window().buttonClaim->gameObject().activeSelf());

    // The claim came at 10:00:00.5, yet day 2 is expected at 10:00:00, so the wait has to count
    // from the whole second of the claim.
    Clock::SetSimulated(DateTime::FromParts(2027, 1, 11, 10, 0, 0));
    Step(2);
    EXPECT_EQ(clock.availableReward, 2);
    EXPECT_EQ(States()[0], State::CLAIMED);
    EXPECT_EQ(States()[1], State::UNCLAIMED_AVAILABLE);
    EXPECT_EQ(States()[2], State::UNCLAIMED_UNAVAILABLE);
    EXPECT_EQ(P::PreferenceStore::Current().GetInt(SaveKeys::Preferences::myRewardKey), 1);
}

TEST_F(DailyRewardsTest, MissedDaysAreNotSkippedAndTheLastDayWrapsToTheFirst) {
    DailyRewards& clock = Build();
    auto& prefs = P::PreferenceStore::Current();
    // Day 2 is stored as claimed on 5 January while the clock stands at the 10th. Writing the
    // preferences directly means CheckRewards must read them afresh and not rely on what it found
    // during Build.
    prefs.SetInt(DailyRewards::LAST_REWARD, 2);
    prefs.SetString(DailyRewards::LAST_REWARD_TIME, "2027-01-05T10:00:00");
    clock.CheckRewards();
    EXPECT_EQ(clock.availableReward, 3) << "five days away: the next day, not day 7";

    prefs.SetInt(DailyRewards::LAST_REWARD, 7);
    prefs.SetString(DailyRewards::LAST_REWARD_TIME, "2027-01-09T10:00:00");
    // UpdateUI alone has to refresh both the available day and the entry states. The stored claim
    // is a full day old, and day 7 + 1 is past the seven rewards, so day 1 is offered and all
    // seven entries turn unclaimed again.
    Window().UpdateUI();
    EXPECT_EQ(clock.availableReward, 1);
    EXPECT_EQ(States(), (std::vector<State>{State::UNCLAIMED_AVAILABLE, State::UNCLAIMED_UNAVAILABLE,
                                            State::UNCLAIMED_UNAVAILABLE, State::UNCLAIMED_UNAVAILABLE,
                                            State::UNCLAIMED_UNAVAILABLE, State::UNCLAIMED_UNAVAILABLE,
                                            State::UNCLAIMED_UNAVAILABLE}));

    prefs.SetInt(DailyRewards::LAST_REWARD, 9);  // a list shortened since the last claim
    clock.CheckRewards();
    // A stored day beyond the end of the list wraps just as the last day does, 9 to 1, so it is
    // not used as a position in the list.
    EXPECT_EQ(clock.availableReward, 1);
}

TEST_F(DailyRewardsTest, AMovedClockNeverOpensADayEarlyNorStretchesTheWait) {
    // Backwards a day, forwards a day and an hour, and the hour repeated when summer time ends in Europe/Berlin.
    struct Move {
        const char* what;
        double seconds;
        int available;
    };
    // Every shift is counted from a claim just made. 25 hours forward is past the 24-hour wait and
    // opens day 2; one hour forward leaves about 23 to go. The two backward shifts put the clock
    // before the claim, where the elapsed time is negative.
    const Move moves[] = {{"back 24 h", -24 * 3600.0, 0},
                          {"forward 25 h", 25 * 3600.0, 2},
                          {"summer time ends", -3600.0, 0},
                          {"summer time starts", 3600.0, 0}};
    for (const Move& m : moves) {
        // All cases share one world, so the previous case's claim has to be wiped before day 1 can
        // be claimed again.
        P::PreferenceStore::Current().DeleteAll();
        Clock::SetSimulated(DateTime::FromParts(2027, 10, 31, 2, 30, 0));
        // Only the first case builds the calendar. The later ones reuse it, since another Build
        // would add a second calendar to the same world.
        DailyRewards* clock = DailyRewards::instance();
        if (!clock) clock = &Build();
        Window().UpdateUI();
        Window().ClaimButton();
        ASSERT_EQ(P::PreferenceStore::Current().GetInt(DailyRewards::LAST_REWARD), 1) << m.what;
        Clock::Advance(m.seconds);
        Step(2);
        clock->CheckRewards();
        EXPECT_EQ(clock->availableReward, m.available) << m.what;
        // Taken straight from the two times, a clock 24 hours behind the claim would give a value
        // outside one day, such as a wait of 48 hours. Both bounds have to hold for every shift.
        EXPECT_GE(clock->GetTimeDifference(), 0.0) << m.what;
        EXPECT_LE(clock->GetTimeDifference(), DailyRewards::kDaySeconds) << m.what;
        if (m.available == 0) {
            Clock::Advance(23 * 3600.0);
            clock->CheckRewards();
            EXPECT_EQ(clock->availableReward, 0)
                << m.what << ": still within a day of the claim as the clock now reads";
        }
    }
}

TEST_F(DailyRewardsTest, NothingToClaimStoresNothing) {
    DailyRewards& clock = Build(0);
    EXPECT_EQ(clock.availableReward, 0) << "an empty reward list offers nothing";
    Window().ClaimButton();
    EXPECT_FALSE(P::PreferenceStore::Current().HasKey(DailyRewards::LAST_REWARD));
    // Day 1 does not exist in the empty list, so GetReward has to answer with a blank reward that
    // pays nothing.
    EXPECT_TRUE(clock.GetReward(1).rewardMoney == 0 && !clock.GetReward(1).getMoney);

    P::PreferenceStore::Current().SetString(DailyRewards::LAST_REWARD_TIME, "not a time");
    // With a reward in the list, emptiness can no longer explain an answer of 0; only the
    // unreadable claim time can.
    clock.rewards.push_back({"$", true, 100, false, 0});
    clock.CheckRewards();
    EXPECT_EQ(clock.availableReward, 0) << "a damaged claim time counts as a claim made now";
}

}  // namespace
