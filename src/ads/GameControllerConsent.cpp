// GameController: the player's consent for personalised ads and for analytics.
#include "game/GameController.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/widgets/Button.h"
#include "ui/UIManager.h"

namespace Tavrix {

// The flag is stored inverted, 0 for consent and 1 for refusal, and is set before the button check
// and the save that follow.
void GameController::SetConsent(bool consent) {
    Platform::AdMediation::Instance().SetConsent(consent);
    nonpersonalizedads = consent ? 0 : 1;
    CheckForGameAvailable();
    SaveProgress();
}

void GameController::SetConsentAnalytics(bool consent) {
    nonpersonalizedanalytics = consent ? 0 : 1;
    Platform::Analytics::Instance().SetEnabledEventSubmission(consent);
    CheckForGameAvailable();
    SaveProgress();
}

// Either flag at 1 disables the accept button, so both consents are needed. Without a UI or a
// button nothing changes.
void GameController::CheckForGameAvailable() {
    UIManager* ui = uIManager.Get();
    Platform::Button* accept = ui ? ui->acceptConsentButton.Get() : nullptr;
    if (!accept) return;
    accept->interactable = nonpersonalizedads <= 0 && nonpersonalizedanalytics <= 0;
}

// Saves at once, so the answered state goes out with the progress.
void GameController::ConsentAnswered() {
    consentAwaitingAnswer = false;
    SaveProgress();
}

}  // namespace Tavrix
