/*
 * Simulates ads in-process and reports their progress through events. Show and load calls only
 * change state: the panel, the availability flags and the pending reports. Update, called once per
 * frame, then raises queued reports, settles a pending interstitial load and advances the panel
 * until Finish hands out the closing events. Each fill decision goes through DrawFill, and both ad
 * kinds share one panel, so one ad at most is on screen. Init must succeed before anything can be
 * loaded or shown.
 */
#include "platform/services/AdMediation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace Tavrix::Platform {

namespace {

// A video that found no fill is asked for again after this much real time, as a mediation SDK keeps loading.
constexpr float kRewardedRetrySeconds = 2.f;
// An upper limit: Update uses half the ad's length when that is shorter, so a 0.5 second ad can be
// closed after 0.25 seconds.
constexpr float kCloseGraceSeconds = 0.5f;

// The optional tells "never set" apart from settings that happen to equal the built-in ones.
std::optional<AdSettings>& DefaultsSlot() {
    static std::optional<AdSettings> defaults;
    return defaults;
}

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The whole text has to be a finite number: "0.5x", "nan" and "inf" are refused, and `out` is left
// untouched on failure.
bool ReadNumber(const std::string& text, float& out) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    if (end != begin + text.size() || !std::isfinite(v)) return false;
    out = static_cast<float>(v);
    return true;
}

// Default stream formatting drops trailing zeros, so 5.f prints as "5" and 0.5f as "0.5".
std::string FormatNumber(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Settings

AdSettings AdSettings::Defaults(bool headless) {
    AdSettings s;
    s.videoSeconds = headless ? 0.5f : 5.f;
    return s;
}

// Items are applied left to right, so a repeated name takes its last value: "fill=0.2,fill=1"
// gives 1. Any bad item rejects the whole text, and names not mentioned keep their defaults.
std::optional<AdSettings> AdSettings::Parse(const std::string& text, bool headless, std::string& error) {
    AdSettings s = Defaults(headless);
    error.clear();
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        std::string item = Trim(part);
        // Blank items are skipped, which lets a trailing or doubled comma through.
        if (item.empty()) continue;
        auto eq = item.find('=');
        if (eq == std::string::npos) {
            error = "ads setting \"" + item +
                    "\" is not name=value (expected fill=F, seconds=S, order=reward-first|close-first)";
            return std::nullopt;
        }
        // Both sides are trimmed after the split at the first '=', so "fill = 0.5" reads the same
        // as "fill=0.5".
        std::string name = Trim(item.substr(0, eq));
        std::string value = Trim(item.substr(eq + 1));
        if (name == "fill") {
            float f;
            // ReadNumber has to come first: `f` holds no value until it succeeds.
            if (!ReadNumber(value, f) || f < 0.f || f > 1.f) {
                error = "ads setting \"" + item + "\": fill must be a number from 0 to 1";
                return std::nullopt;
            }
            s.fillRate = f;
        } else if (name == "seconds") {
            float sec;
            if (!ReadNumber(value, sec) || sec < 0.f) {
                error = "ads setting \"" + item + "\": seconds must be a number of seconds, 0 or more";
                return std::nullopt;
            }
            s.videoSeconds = sec;
        } else if (name == "order") {
            if (value == "reward-first")
                s.order = AdCallbackOrder::RewardFirst;
            else if (value == "close-first")
                s.order = AdCallbackOrder::CloseFirst;
            else {
                error = "ads setting \"" + item + "\": order must be reward-first or close-first";
                return std::nullopt;
            }
        } else {
            error = "unknown ads setting \"" + name + "\" (expected fill, seconds or order)";
            return std::nullopt;
        }
    }
    return s;
}

// Uses the names and order words that Parse accepts, so the result can be passed back to it.
std::string AdSettings::ToString() const {
    return "fill=" + FormatNumber(fillRate) + ",seconds=" + FormatNumber(videoSeconds) +
           ",order=" + (order == AdCallbackOrder::RewardFirst ? "reward-first" : "close-first");
}

// ---------------------------------------------------------------------------------------------------------------
// The service

AdMediation::AdMediation() : settings(DefaultSettings()) {}

AdMediation& AdMediation::Instance() { return Engine::Current().System<AdMediation>(); }

void AdMediation::SetDefaultSettings(const AdSettings& s) { DefaultsSlot() = s; }

// Without a stored default, the windowed settings apply, with five second ads.
AdSettings AdMediation::DefaultSettings() { return DefaultsSlot() ? *DefaultsSlot() : AdSettings::Defaults(false); }

// An ad already on screen keeps its length, because Begin copied it; fill rate and callback order
// are read when they are next needed.
void AdMediation::SetSettings(const AdSettings& s) { settings = s; }

void AdMediation::Init(const std::string& key, const std::vector<std::string>& units) {
    std::string trimmed = Trim(key);
    if (trimmed.empty()) {
        Log::Error("Ads: no application key is set; the ad service is not started");
        return;
    }
    // The first successful call wins: a later key or unit list is ignored.
    if (initialized) {
        Log::Info("Ads: already initialised");
        return;
    }
    appKey = trimmed;
    adUnits = units;
    initialized = true;
    // The key identifies the account: it stays out of the log.
    Log::Info("Ads: house ads started (", settings.ToString(), ")");
    // A fill here is announced by the next Update. A miss changes nothing to announce, but it
    // starts the retry countdown.
    SetRewardedAvailable(DrawFill());
}

void AdMediation::SetConsent(bool given) {
    consent = given;
    Log::Info("Ads: consent to personalised ads ", given ? "given" : "refused");
}

bool AdMediation::DrawFill() {
    // The extremes draw nothing, so ads that always (or never) fill leave the game's random sequence alone.
    if (settings.fillRate >= 1.f) return true;
    if (settings.fillRate <= 0.f) return false;
    return Random::Value() < settings.fillRate;
}

// The countdown is set even when availability stays the same, so each failed draw waits the full
// two seconds again. Only a real change queues a report, and a newer one replaces a report not yet
// raised.
void AdMediation::SetRewardedAvailable(bool available) {
    rewardedRetryIn = available ? 0.f : kRewardedRetrySeconds;
    if (available == rewardedAvailable) return;
    rewardedAvailable = available;
    availabilityToReport = available;
}

bool AdMediation::IsRewardedVideoAvailable() const { return initialized && rewardedAvailable && !panel.visible; }

void AdMediation::ShowRewardedVideo(const std::string& placement) {
    if (!initialized) {
        Log::Error("Ads: rewarded video \"", placement, "\" asked for before the ad service was initialised");
        return;
    }
    if (panel.visible) {
        Log::Info("Ads: rewarded video \"", placement, "\" asked for while an ad is on screen; ignored");
        return;
    }
    if (!rewardedAvailable) {
        Log::Info("Ads: no rewarded video available for \"", placement, "\"");
        return;
    }
    // Cleared directly rather than through SetRewardedAvailable, so starting a video queues no
    // availability event. Finish draws for the next one.
    rewardedAvailable = false;
    ++rewardedShownCount;
    Begin(AdKind::RewardedVideo, placement);
}

void AdMediation::LoadInterstitial() {
    if (!initialized) {
        Log::Error("Ads: interstitial load asked for before the ad service was initialised");
        return;
    }
    if (interstitialReady || interstitialLoading) return;
    // Only notes the request; the draw happens in Update, so the result arrives through an event
    // there.
    interstitialLoading = true;
}

void AdMediation::ShowInterstitial() {
    if (!initialized || !interstitialReady) {
        Log::Info("Ads: no interstitial ready");
        return;
    }
    if (panel.visible) {
        Log::Info("Ads: interstitial asked for while an ad is on screen; ignored");
        return;
    }
    // One load pays for one showing; another LoadInterstitial is needed before the next.
    interstitialReady = false;
    ++interstitialShownCount;
    Begin(AdKind::Interstitial, "");
    shownToReport = true;
}

// Callers check that no ad is visible first, since this overwrites the panel. The length is copied
// from the settings here.
void AdMediation::Begin(AdKind kind, const std::string& placement) {
    panel = AdPanelModel{};
    panel.visible = true;
    panel.kind = kind;
    panel.placement = placement;
    panel.duration = settings.videoSeconds;
    panel.secondsLeft = settings.videoSeconds;
    panel.closeButtonVisible = true;
    panel.closeButtonEnabled = false;
    elapsed = 0.f;
    startedThisFrame = true;
    closeRequested = false;
    Log::Info("Ads: showing ", kind == AdKind::RewardedVideo ? "rewarded video \"" + placement + "\"" : "interstitial");
}

bool AdMediation::Close() {
    if (!panel.visible || !panel.closeButtonEnabled) return false;
    // Only recorded here; Update ends the ad. Returning true therefore means the press was
    // accepted, not that the panel is gone.
    closeRequested = true;
    return true;
}

void AdMediation::Finish(bool watchedToEnd) {
    // Kind and placement are copied out before the panel is reset. The reset precedes the events
    // so that a handler sees no ad on screen and may start another.
    AdKind kind = panel.kind;
    std::string placement = panel.placement;
    panel = AdPanelModel{};
    closeRequested = false;
    if (kind == AdKind::Interstitial) {
        Log::Info("Ads: interstitial closed");
        onInterstitialClosed.Raise();
        return;
    }
    Log::Info("Ads: rewarded video \"", placement, "\" ",
              watchedToEnd ? "watched to the end" : "closed early, no reward");
    // The next video loads before anyone hears of this one, so a handler that asks for another finds it.
    SetRewardedAvailable(DrawFill());
    if (!watchedToEnd) {
        onRewardedVideoClosed.Raise();
    } else if (settings.order == AdCallbackOrder::RewardFirst) {
        onRewardedVideoRewarded.Raise(placement);
        onRewardedVideoClosed.Raise();
    } else {
        onRewardedVideoClosed.Raise();
        onRewardedVideoRewarded.Raise(placement);
    }
}

void AdMediation::Update(float dt, float unscaledDt) {
    (void)dt;
    if (availabilityToReport) {
        bool available = *availabilityToReport;
        // Emptied before raising, so a change queued by a handler survives until the next frame.
        availabilityToReport.reset();
        onRewardedVideoAvailabilityChanged.Raise(available);
    }
    if (shownToReport) {
        shownToReport = false;
        onInterstitialShown.Raise();
    }
    if (interstitialLoading) {
        // Cleared before the events, so a handler told of a failed load can ask again at once;
        // that request is settled next frame.
        interstitialLoading = false;
        interstitialReady = DrawFill();
        if (interstitialReady) {
            onInterstitialReady.Raise();
        } else {
            Log::Info("Ads: no interstitial to load (no fill)");
            onInterstitialLoadFailed.Raise("no fill");
        }
    }

    if (panel.visible) {
        // The frame that put the ad up has not spent any of its time on it yet.
        if (startedThisFrame)
            startedThisFrame = false;
        else
            elapsed += unscaledDt;
        panel.secondsLeft = std::max(0.f, panel.duration - elapsed);
        panel.closeButtonEnabled = elapsed >= std::min(kCloseGraceSeconds, panel.duration * 0.5f);
        // The end is tested before the close request, so a press in the frame where time runs out
        // still counts as watched. A zero-length ad ends at its first update.
        if (elapsed >= panel.duration)
            Finish(true);
        else if (closeRequested)
            Finish(false);
    } else if (initialized && !rewardedAvailable) {
        // Counts only while no ad is visible. With a fill rate of 0 this repeats every two seconds
        // without raising an event.
        rewardedRetryIn -= unscaledDt;
        if (rewardedRetryIn <= 0.f) SetRewardedAvailable(DrawFill());
    }
}

}  // namespace Tavrix::Platform
