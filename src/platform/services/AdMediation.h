#pragma once
// The ad mediation service. There is no network ad here: this is a local "house ad" service that shows a
// full-screen panel with a countdown and a close button. A rewarded video watched to the end grants its reward;
// closed early it grants nothing. Interstitials are loaded, become ready, are shown and close.
//
// Reached as AdMediation::Instance() (one per engine: Engine::Current().System<AdMediation>()). The panel is
// advanced by the frame loop on real (unscaled) time, so a paused game (time scale 0) still plays its ad; the window
// backend draws Panel() and sends the close button to Close().
//
// Settings (--ads): "fill=F,seconds=S,order=reward-first|close-first", any subset in any order.
//   fill    share of requests that find an ad, 0..1 (default 1); draws go through the seeded Random, so a run
//           with the same seed finds the same ads;
//   seconds length of an ad (default 5 in the window, 0.5 headless);
//   order   at the end of a rewarded video: the reward callback then the closed callback (reward-first, default),
//           or the closed callback then the reward (close-first).
// All callbacks run on the main thread, from the frame loop, never from inside the call that caused them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/StaticEvent.h"

namespace Tavrix::Platform {

enum class AdCallbackOrder { RewardFirst, CloseFirst };

struct AdSettings {
    float fillRate = 1.f;
    float videoSeconds = 5.f;
    AdCallbackOrder order = AdCallbackOrder::RewardFirst;

    static AdSettings Defaults(bool headless);
    // Starts from Defaults(headless); nullopt and a message naming the bad part when the text is wrong.
    static std::optional<AdSettings> Parse(const std::string& text, bool headless, std::string& error);
    std::string ToString() const;
};

enum class AdKind { RewardedVideo, Interstitial };

// What the window draws while an ad plays.
struct AdPanelModel {
    bool visible = false;
    AdKind kind = AdKind::RewardedVideo;
    std::string placement;    // the rewarded placement name; empty for an interstitial
    float secondsLeft = 0.f;  // countdown, in whole-ad seconds
    float duration = 0.f;
    bool closeButtonVisible = false;
    // The close button takes presses only after a short moment, so the tap that asked for the ad cannot skip it.
    bool closeButtonEnabled = false;
};

class AdMediation : public EngineSystem {
public:
    AdMediation();

    static AdMediation& Instance();
    // Settings new instances start with (from --ads; the application sets them once).
    static void SetDefaultSettings(const AdSettings& settings);
    static AdSettings DefaultSettings();

    void SetSettings(const AdSettings& settings);
    const AdSettings& Settings() const { return settings; }

    // The application key comes from the settings; ad units are optional names ("rewardedVideo", "interstitial").
    // An empty key is refused (logged) and the service stays uninitialised: no ad is ever available then.
    void Init(const std::string& appKey, const std::vector<std::string>& adUnits = {});
    bool IsInitialized() const { return initialized; }
    const std::string& AppKey() const { return appKey; }

    // The player's consent to personalised ads. A house ad personalises nothing; the choice is kept and reported.
    void SetConsent(bool consent);
    std::optional<bool> Consent() const { return consent; }

    // --- rewarded video ---
    bool IsRewardedVideoAvailable() const;
    // Shows the video of `placement`. Nothing happens (logged) when no video is available, the service is not
    // initialised, or an ad is already on screen.
    void ShowRewardedVideo(const std::string& placement);
    StaticEvent<std::string> onRewardedVideoRewarded;  // placement
    StaticEvent<> onRewardedVideoClosed;
    StaticEvent<bool> onRewardedVideoAvailabilityChanged;

    // --- interstitial ---
    // The load ends on a later frame: ready (onInterstitialReady) or failed for lack of fill
    // (onInterstitialLoadFailed).
    void LoadInterstitial();
    bool IsInterstitialReady() const { return interstitialReady; }
    void ShowInterstitial();
    StaticEvent<> onInterstitialReady;
    StaticEvent<std::string> onInterstitialLoadFailed;  // reason
    StaticEvent<> onInterstitialShown;
    StaticEvent<> onInterstitialClosed;

    // --- the panel ---
    const AdPanelModel& Panel() const { return panel; }
    bool IsShowing() const { return panel.visible; }
    // The close button: the ad ends in this frame's update (the closed callback comes from there). A rewarded video
    // closed before its end grants nothing. False when there is no ad or the button is not enabled yet.
    bool Close();

    int rewardedShown() const { return rewardedShownCount; }
    int interstitialsShown() const { return interstitialShownCount; }

    int Order() const override { return 900; }
    void Update(float dt, float unscaledDt) override;

private:
    void Begin(AdKind kind, const std::string& placement);
    void Finish(bool watchedToEnd);
    bool DrawFill();
    void SetRewardedAvailable(bool available);

    AdSettings settings;
    bool initialized = false;
    std::string appKey;
    std::vector<std::string> adUnits;
    std::optional<bool> consent;

    bool rewardedAvailable = false;
    float rewardedRetryIn = 0.f;
    bool interstitialLoading = false;
    bool interstitialReady = false;

    std::optional<bool> availabilityToReport;  // raised on the next frame
    bool shownToReport = false;

    AdPanelModel panel;
    float elapsed = 0.f;
    bool startedThisFrame = false;
    bool closeRequested = false;
    int rewardedShownCount = 0;
    int interstitialShownCount = 0;
};

}  // namespace Tavrix::Platform
