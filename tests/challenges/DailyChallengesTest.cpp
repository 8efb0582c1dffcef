// The daily challenges: the sets drawn from the type list with tiers, targets and prizes, progress and claims, the
// 24-hour countdown under a clock that jumps, and the saved set.
#include <gtest/gtest.h>

#include "challenges/DailyChallengesController.h"
#include "game/FlowWorld.h"
#include "persistence/SaveKeys.h"
#include "platform/services/Analytics.h"

using namespace Tavrix;
using namespace Tavrix::Testing;

namespace {

using P::Clock;
using P::DateTime;
using T = ChallengeTypes;

// Runs the challenges inside the game flow under a simulated clock that starts at 09:00 on 10
// January 2027, so day lengths do not depend on the machine's time. A test calls Open before it
// touches the challenges.
class DailyChallengesTest : public FlowWorld {
protected:
    DailyChallengesTest() {
        // The lambda captures this and reads multiplier when it is called, so a test can still
        // change the member before Open.
        configure = [this](GameController& c) {
            c.challengeDefaultMultiplier = multiplier;
            // Starting from zero coins makes the totals checked below the sum of the prizes alone.
            c.coins = 0;
        };
    }
    void SetUp() override {
        FlowWorld::SetUp();
        Clock::SetSimulated(DateTime::FromParts(2027, 1, 10, 9, 0, 0));
    }
    // Opens the game scene; the challenges draw (or load) their set on their first frame.
    DailyChallengesController& Open() {
        OpenGameScene(1);
        Frames(2);
        return Challenges();
    }
    // Looked up on each call because a relaunch brings a new engine and controller; a reference
    // kept from Open must not be used inside Relaunch.
    DailyChallengesController& Challenges() { return *Controller().DailyChallenges(); }
    std::vector<T> Types() {
        std::vector<T> out;
        for (const Challenge& c : Challenges().currentChallenges) out.push_back(c.challengeType);
        return out;
    }
    // The next launch runs inside `then` (its engine lives only as long).
    void Relaunch(const std::function<void()>& then) {
        // Wraps the base version so that the scene is open and the saved set loaded before `then`
        // starts.
        FlowWorld::Relaunch([&] {
            Open();
            then();
        });
    }

    float multiplier = 1.f;
};

// The first set takes list entries 0 to 2. The second begins at entry 3, HitCars, still in the
// first pass and so at tier 0, then wraps to the two entries after it at tier 1. Their targets
// double, 1000 to 2000 meters for travel, and the prize goes from 200 to 260.
TEST_F(DailyChallengesTest, SetsAreDrawnInListOrderAndEachPassRaisesTheTier) {
    DailyChallengesController& c = Open();
    c.challenges = {T::TravelDistance, T::ScarePedestrians, T::MakeMoney, T::HitCars};
    // Open has already drawn a set and moved these on, so both are rewound to make the draw below
    // start at the head of the new list.
    c.currentChallenge = 0;
    c.currentTier = 0;
    c.ResetDay();
    EXPECT_EQ(Types(), (std::vector<T>{T::TravelDistance, T::ScarePedestrians, T::MakeMoney}));
    for (const Challenge& ch : c.currentChallenges) EXPECT_EQ(c.CalculatePrize(ch), 200);
    EXPECT_EQ(c.currentChallenges[0].targetProgress, 1000);
    EXPECT_EQ(c.currentBonusPrize, 300);

    c.ResetDay();
    EXPECT_EQ(Types(), (std::vector<T>{T::HitCars, T::TravelDistance, T::ScarePedestrians}));
    EXPECT_EQ(c.currentChallenges[0].tier, 0);
    EXPECT_EQ(c.currentChallenges[0].targetProgress, 3);
    EXPECT_EQ(c.currentChallenges[1].targetProgress, 2000);
    EXPECT_EQ(c.currentChallenges[2].targetProgress, 10);
    EXPECT_EQ(c.CalculatePrize(c.currentChallenges[1]), 260);
    // The bonus is half the sum of the three prizes: 600 / 2 = 300 for the first set and 720 / 2 =
    // 360 for this one.
    EXPECT_EQ(c.currentBonusPrize, (200 + 260 + 260) / 2);
    EXPECT_EQ(DailyChallengesController::GetChallengeName(c.currentChallenges[1]), "travel 2000 meters");
}

// The expected targets fit trunc((tier + 1) × multiplier) times trunc(base × multiplier), raised
// to at least 1. MakeMoney has a base of 600, so tier 1 at 1.5 gives 3 × 900 = 2700.
TEST_F(DailyChallengesTest, TargetsFollowTheMultiplierAndAreNeverBelowOne) {
    const struct {
        float multiplier;
        T type;
        int tier;
        int target;
    } cases[] = {
        {1.5f, T::MakeMoney, 1, 2700},  // trunc(3.0) × trunc(900)
        {1.f, T::ThreeStars, 2, 9},
        {0.5f, T::NoCrash, 0, 1},  // trunc(0.5) × trunc(0.5) would be 0: a prize for nothing
        {0.f, T::TravelDistance, 3, 1},
    };
    DailyChallengesController& c = Open();
    for (const auto& k : cases) {
        // The multiplier is read when the target is calculated, so changing it on the live
        // controller is enough and no new set has to be drawn.
        Controller().challengeDefaultMultiplier = k.multiplier;
        Challenge ch;
        ch.challengeType = k.type;
        ch.tier = k.tier;
        EXPECT_EQ(c.CalculateTargetProgress(ch), k.target) << "multiplier " << k.multiplier;
    }
}

TEST_F(DailyChallengesTest, ProgressStaysWithinZeroAndTheTarget) {
    DailyChallengesController& c = Open();
    c.challenges = {T::TravelDistance, T::DropClients, T::MakeMoney};
    c.ResetDay();
    // Overshooting stops at the target of 1000, a negative step from 0 stays at 0, and 150 passes
    // unchanged. A type outside the current set matches no entry and leaves the three counters
    // alone.
    c.IncrementProgress(5000, T::TravelDistance);
    c.IncrementProgress(-20, T::DropClients);
    c.IncrementProgress(150, T::MakeMoney);
    c.IncrementProgress(7, T::HitCars);  // not on offer today
    EXPECT_EQ(c.currentChallenges[0].newProgress, 1000);
    EXPECT_EQ(c.currentChallenges[1].newProgress, 0);
    EXPECT_EQ(c.currentChallenges[2].newProgress, 150);
}

// Each claim is made too early, then at the right time, or twice in a row, with the coins checked
// in between. Three prizes of 200 and a bonus of 300 must give 900 in the end.
TEST_F(DailyChallengesTest, PrizesPayOnceForReachedTargetsAndTheBonusAfterAllThree) {
    DailyChallengesController& c = Open();
    c.challenges = {T::NoCrash, T::DropClients, T::MakeMoney};
    c.ResetDay();
    c.GetPrize(0);
    EXPECT_EQ(Controller().coins, 0) << "an unreached target pays nothing";
    c.GetBonusPrize();
    EXPECT_EQ(Controller().coins, 0) << "no bonus before all three";

    c.IncrementProgress(1, T::NoCrash);
    c.IncrementProgress(5, T::DropClients);
    c.IncrementProgress(600, T::MakeMoney);
    c.CheckProgress();
    RunSeconds(2.5f);  // the bars fill, then the claim buttons light up
    EXPECT_TRUE(c.CheckPrizeAvailable());
    c.GetPrize(0);
    c.GetPrize(0);
    EXPECT_EQ(Controller().coins, 200) << "claimed once";
    c.GetPrize(1);
    c.GetPrize(2);
    EXPECT_TRUE(c.allChalangesCompleted);
    // Nothing is left to claim from the three challenges at this point, although the bonus has not
    // been collected yet.
    EXPECT_FALSE(c.CheckPrizeAvailable());
    bool announced = false;
    // Other events may be logged around it, so the whole list is searched by name.
    for (const auto& e : P::Analytics::Instance().Events()) announced |= e.name == "complete_all_challenges";
    EXPECT_TRUE(announced);
    c.GetBonusPrize();
    c.GetBonusPrize();
    EXPECT_EQ(Controller().coins, 600 + 300);
    EXPECT_TRUE(c.bonusPrizeReceived);
}

TEST_F(DailyChallengesTest, CountdownReadsTheTimeLeftAndDrawsTheNextSetWhenItRunsOut) {
    DailyChallengesController& c = Open();
    const std::vector<T> first = Types();
    c.resetTime = Clock::Now().AddSeconds(3 * 3600 + 4 * 60 + 5);
    EXPECT_EQ(c.TimerText(), "new missions in in 03:04:05");
    // Moves the clock exactly to the reset time; the frames that follow give the countdown the
    // chance to notice.
    Clock::Advance(3 * 3600 + 4 * 60 + 5);
    RunSeconds(1.5f);
    EXPECT_NE(Types(), first);
    // The new countdown starts at a full day; the tolerance of 3 seconds leaves room for the time
    // run since the draw.
    EXPECT_NEAR(c.resetTime->SecondsSince(Clock::Now()), DailyChallengesController::kDaySeconds, 3.0);
}

TEST_F(DailyChallengesTest, ALaunchTwoDaysLaterAdvancesOneSetOnly) {
    Open();
    // Taken as plain numbers before the relaunch, because inside it Challenges() belongs to the
    // new launch.
    const int next = Challenges().currentChallenge;
    const int tier = Challenges().currentTier;
    Clock::Advance(2 * 86400.0 + 60.0);
    Relaunch([&] {
        RunSeconds(1.5f);
        const int listLength = static_cast<int>(Challenges().challenges.size());
        // Adding the list length keeps the difference positive when the cursor has wrapped. With
        // eight types and a move from 6 to 1, (1 + 8 - 6) % 8 = 3, one set of three.
        EXPECT_EQ((Challenges().currentChallenge + listLength - next) % listLength, 3 % listLength);
        EXPECT_LE(Challenges().currentTier - tier, 1);
        EXPECT_NEAR(Challenges().resetTime->SecondsSince(Clock::Now()), DailyChallengesController::kDaySeconds, 3.0);
    });
}

// Moving back leaves more than a day until the stored reset time, 48 hours in the first case, so
// the countdown has to be cut to a day without drawing a new set. Moving 25 hours forward passes
// the reset time and must draw one.
TEST_F(DailyChallengesTest, AMovedClockNeverMakesTheCountdownLongerThanADayNorNegative) {
    // Backwards a day, forwards a day and an hour, and the hour repeated when summer time ends in Europe/Berlin
    // (the wall clock goes from 03:00 back to 02:00 on 31 October 2027).
    struct Move {
        const char* what;
        DateTime drawnAt, movedTo;
        // True when the move must bring a new set; otherwise the set drawn before it has to stay.
        bool expires;
    };
    const Move moves[] = {
        {"back 24 h", DateTime::FromParts(2027, 1, 10, 9, 0, 0), DateTime::FromParts(2027, 1, 9, 9, 0, 0), false},
        {"forward 25 h", DateTime::FromParts(2027, 1, 10, 9, 0, 0), DateTime::FromParts(2027, 1, 11, 10, 0, 0), true},
        {"summer time ends", DateTime::FromParts(2027, 10, 31, 2, 59, 0), DateTime::FromParts(2027, 10, 31, 2, 0, 0),
         false},
    };
    DailyChallengesController& c = Open();
    for (const Move& m : moves) {
        Clock::SetSimulated(m.drawnAt);
        c.ResetDay();
        const std::vector<T> drawn = Types();
        Clock::SetSimulated(m.movedTo);
        RunSeconds(1.5f);
        const double left = c.resetTime->SecondsSince(Clock::Now());
        EXPECT_GT(left, 0.0) << m.what;
        EXPECT_LE(left, DailyChallengesController::kDaySeconds) << m.what;
        EXPECT_EQ(Types() != drawn, m.expires) << m.what;
        // All three moves end with almost a full day left, so the hours begin with a 2, as in
        // 23:59:58.
        EXPECT_NE(c.TimerText().find("in in 2"), std::string::npos) << m.what << ": " << c.TimerText();
    }
}

TEST_F(DailyChallengesTest, TheSetAndItsCountersSurviveARelaunch) {
    DailyChallengesController& c = Open();
    c.IncrementProgress(40, c.currentChallenges[1].challengeType);
    // Copied by value, so the comparison does not depend on the controller of the first launch.
    // The counter is compared with this copy and not with 40, since a target below 40 would have
    // capped it.
    const auto set = c.currentChallenges;
    const auto resetTime = c.resetTime;
    const int next = c.currentChallenge;
    Relaunch([&] {
        EXPECT_EQ(Challenges().currentChallenges[1].newProgress, set[1].newProgress);
        EXPECT_EQ(Challenges().currentChallenges[0].challengeType, set[0].challengeType);
        EXPECT_EQ(Challenges().currentChallenge, next);
        // An equal reset time shows that loading continues the old countdown and does not start a
        // new day.
        EXPECT_EQ(Challenges().resetTime, resetTime);
    });
}

TEST_F(DailyChallengesTest, ADamagedSavedSetIsReplacedByANewOneWithAMessage) {
    // Written before Open, because the set is loaded on the first frame of the scene. The text is
    // well-formed JSON, so it is the content of the record that has to be rejected.
    P::SaveStore::Current().SaveRecordJson(SaveKeys::currentChallenges, R"([{"challengeType": 42}])",
                                           SaveKeys::challengesFile);
    std::vector<std::string> errors;
    P::Log::SetSink([&](P::LogLevel level, std::string_view line) {
        if (level == P::LogLevel::Error) errors.emplace_back(line);
    });
    DailyChallengesController& c = Open();
    // The sink refers to the local errors list, so it is removed before that list goes out of
    // scope.
    P::Log::SetSink({});
    EXPECT_FALSE(c.currentChallenges[0].IsEmpty());
    EXPECT_GE(c.currentChallenges[0].targetProgress, 1);
    bool said = false;
    for (const auto& e : errors) said |= e.find("daily challenges") != std::string::npos;
    EXPECT_TRUE(said);
}

}  // namespace
