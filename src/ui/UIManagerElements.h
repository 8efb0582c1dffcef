// The interface manager's elements, listed once: each is a field of UIManager (a Ref, or a vector of Refs for a
// list), bound by the scene builder to the interface element of the same name ("stars[0]", "stars[1]"… for a list)
// as the component the field holds, and remapped when the manager is copied from a template. An element the
// interface lacks stays empty. Included with the two macros defined:
//   TAVRIX_UI_ELEMENT(Type, name)       one element
//   TAVRIX_UI_ELEMENT_LIST(Type, name)  a list of elements
// (no include guard: each includer expands the list its own way).
// --- the screens ---
TAVRIX_UI_ELEMENT(Platform::SceneObject, startMenuCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, gameplayCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, carsCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, dailyRewardsCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, rewardCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, dealCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, giftCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, gameOverCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, levelCompleteCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, consentCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, settingsCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, iapCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, tutorialCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, testDriveCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, dailyChallengesCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, tryOfferCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, loadingCanvas)
TAVRIX_UI_ELEMENT(Platform::SceneObject, gameOverPanel)
TAVRIX_UI_ELEMENT(Platform::SceneObject, consentPanel)
TAVRIX_UI_ELEMENT(Platform::RectTransform, settingsPanel)

// --- revive offer, level-complete panel, client bubble ---
TAVRIX_UI_ELEMENT(Platform::SceneObject, revivePanel)  // its first child is the revive button that wobbles
TAVRIX_UI_ELEMENT(Platform::Image, reviveButtonFill)   // radial fill of the revive countdown (1 = full)
TAVRIX_UI_ELEMENT(Platform::SceneObject, levelCompletePanel)
TAVRIX_UI_ELEMENT(Platform::SceneObject, messagePanel)

// --- start menu ---
TAVRIX_UI_ELEMENT(Platform::SceneObject, startButton)  // its first child holds its label
TAVRIX_UI_ELEMENT(Platform::RectTransform,
                  powerUpPanel)  // blower offer, slid in at level start and out by the start button
TAVRIX_UI_ELEMENT(Platform::Transform, powerUpMessagePanel)  // the offer's message bubble, scaled 0 or 1
TAVRIX_UI_ELEMENT(Platform::SceneObject, tutorialImage)      // the hold-to-drive hint
TAVRIX_UI_ELEMENT(Platform::RectTransform, timerPanel)       // ride timer panel; scaled to 0 at start
TAVRIX_UI_ELEMENT(Platform::SceneObject, winCarButton)       // always hidden by CheckWinButton
TAVRIX_UI_ELEMENT(Platform::RectTransform, levelPanel)       // panel with the level title; carries a canvas group
TAVRIX_UI_ELEMENT(Platform::Text, levelText)                 // the level title
TAVRIX_UI_ELEMENT(Platform::Transform, powerUpButton)        // the blower button, pulsed by the controller
TAVRIX_UI_ELEMENT(Platform::RectTransform, carsButtonPanel)
TAVRIX_UI_ELEMENT(Platform::RectTransform, tryButtonPanel)
TAVRIX_UI_ELEMENT(Platform::RectTransform, dailyRewardButtonPanel)
TAVRIX_UI_ELEMENT(Platform::RectTransform, iapButtonPanel)
TAVRIX_UI_ELEMENT(Platform::Transform, settingsButton)
TAVRIX_UI_ELEMENT(Platform::RectTransform, rateButtonPanel)
TAVRIX_UI_ELEMENT(Platform::RectTransform, achievementsButtonPanel)
TAVRIX_UI_ELEMENT(Platform::RectTransform, leaderboardButtonPanel)
TAVRIX_UI_ELEMENT(Platform::Image, shopButtonIcon)              // the garage button's car picture
TAVRIX_UI_ELEMENT(Platform::Image, shopButtonNotification)      // the garage button's notification dot
TAVRIX_UI_ELEMENT(Platform::SceneObject, alternativeCarButton)  // offers the level's alternative car by rewarded video

// --- environment progression row ---
TAVRIX_UI_ELEMENT(Platform::CanvasGroup, progressionCanvasGroup)
TAVRIX_UI_ELEMENT_LIST(Platform::Image, progressionImages)  // one marker per level of the current block of ten
TAVRIX_UI_ELEMENT(Platform::Image, currentEnvironment)
TAVRIX_UI_ELEMENT(Platform::Image, nextEnvironment)

// --- client message bubble (the ride fills it) ---
TAVRIX_UI_ELEMENT(Platform::Text, messageText)
TAVRIX_UI_ELEMENT(Platform::Image, clientImage)
TAVRIX_UI_ELEMENT_LIST(Platform::Image, stars)

// --- garage (per-layout lists are indexed by CarPanelLayouts; each holds that layout's own element) ---
TAVRIX_UI_ELEMENT(Platform::Text, rewardedMoneyText)   // the "Money" video's cash on the watch-a-video button
TAVRIX_UI_ELEMENT(Platform::Text, coinsTextShopPanel)  // wallet in the garage
TAVRIX_UI_ELEMENT_LIST(Platform::SnapPagedScrollView, categoryScrollers)
TAVRIX_UI_ELEMENT(Platform::Text, testDriveTimerShop)
TAVRIX_UI_ELEMENT(Platform::Text, testDriveTimer)
TAVRIX_UI_ELEMENT(Platform::Text, unlockCarTimerShop)
TAVRIX_UI_ELEMENT(Platform::Text, timerUnlockAdText)          // waiting times shown in the garage
TAVRIX_UI_ELEMENT(Platform::Text, timerTestdriveShopText)     // waiting times shown in the garage
TAVRIX_UI_ELEMENT(Platform::Text, categoryText)               // found by the tag "categoryText" when empty
TAVRIX_UI_ELEMENT(Platform::Transform, backgroundsContainer)  // one background child per layout
TAVRIX_UI_ELEMENT(Platform::Image, switchButtonImage)
TAVRIX_UI_ELEMENT(Platform::Transform, categoryButtonsContainer)  // the category buttons of the DefaultButtons layout
TAVRIX_UI_ELEMENT(Platform::Text, currentCarName)
TAVRIX_UI_ELEMENT_LIST(Platform::Transform, colorButtonContainers)  // paint buttons, per layout
TAVRIX_UI_ELEMENT(Platform::Slider, performanceSlider)              // its parent is the performance panel
TAVRIX_UI_ELEMENT(Platform::Slider, brakingSlider)
TAVRIX_UI_ELEMENT_LIST(Platform::SceneObject, colorPanels)  // paint panels, per layout
TAVRIX_UI_ELEMENT(Platform::SceneObject, changeColorButton)
TAVRIX_UI_ELEMENT(Platform::SceneObject, changeColorRewardedButton)
TAVRIX_UI_ELEMENT_LIST(Platform::SceneObject, buyCarButtons)
TAVRIX_UI_ELEMENT_LIST(Platform::SceneObject, buyRandomButtons)
TAVRIX_UI_ELEMENT_LIST(Platform::SceneObject, buySkinButtons)
TAVRIX_UI_ELEMENT_LIST(Platform::SceneObject, watchAdSkinButtons)
TAVRIX_UI_ELEMENT(Platform::SceneObject, watchAnAdPanel)  // not-enough-cash panel offering the "Money" video
TAVRIX_UI_ELEMENT(Platform::Button, closePanelButton)
TAVRIX_UI_ELEMENT(Platform::SceneObject, testDriveButton)
TAVRIX_UI_ELEMENT_LIST(Platform::Text, buyCarPriceTexts)
TAVRIX_UI_ELEMENT_LIST(Platform::Text, buyRandomCarPriceTexts)
TAVRIX_UI_ELEMENT_LIST(Platform::Text, buyPaintPriceTexts)

// --- upgrade cards of the start menu: each button node's child 3 is a decoration hidden at the top level, child 4
// the price group and child 5 the watch-a-video badge ---
TAVRIX_UI_ELEMENT(Platform::Text, speedLevelText)
TAVRIX_UI_ELEMENT(Platform::Text, speedPriceText)
TAVRIX_UI_ELEMENT(Platform::Transform, speedButtonTransform)
TAVRIX_UI_ELEMENT(Platform::Slider, speedSlider)
TAVRIX_UI_ELEMENT(Platform::Text, brakeLevelText)
TAVRIX_UI_ELEMENT(Platform::Text, brakePriceText)
TAVRIX_UI_ELEMENT(Platform::Transform, brakeButtonTransform)
TAVRIX_UI_ELEMENT(Platform::Slider, brakeSlider)
TAVRIX_UI_ELEMENT(Platform::Text, accelerationLevelText)
TAVRIX_UI_ELEMENT(Platform::Text, accelerationPriceText)
TAVRIX_UI_ELEMENT(Platform::Transform, accelerationButtonTransform)
TAVRIX_UI_ELEMENT(Platform::Slider, accelerationSlider)

// --- deal, gift and reward panels ---
TAVRIX_UI_ELEMENT(Platform::Button, dealBuyButton)
TAVRIX_UI_ELEMENT(Platform::Text, dealPriceText)
TAVRIX_UI_ELEMENT(Platform::Transform, dealPointLeft)
TAVRIX_UI_ELEMENT(Platform::Transform, dealPointRight)
TAVRIX_UI_ELEMENT(Platform::Transform, dealPointCenter)
TAVRIX_UI_ELEMENT(Platform::Button, closeDealButton)    // the deal panel closed without buying
TAVRIX_UI_ELEMENT(Platform::SceneObject, dealAdPopup)   // the video offer when the cash is short
TAVRIX_UI_ELEMENT(Platform::Button, dealVideoButton)    // the "DealCar" video
TAVRIX_UI_ELEMENT(Platform::Button, closeDealAdButton)  // the video offer declined
TAVRIX_UI_ELEMENT(Platform::Transform, giftPointLeft)
TAVRIX_UI_ELEMENT(Platform::Transform, giftPointRight)
TAVRIX_UI_ELEMENT(Platform::Transform, giftPointCenter)
TAVRIX_UI_ELEMENT(Platform::Button, giftBackButton)
TAVRIX_UI_ELEMENT(Platform::Animator, cardAnimator)  // the deal card
TAVRIX_UI_ELEMENT(Platform::Transform, rewardPointLeft)
TAVRIX_UI_ELEMENT(Platform::Transform, rewardPointRight)
TAVRIX_UI_ELEMENT(Platform::Transform, rewardPointCenter)
TAVRIX_UI_ELEMENT(Platform::Button, rewardBackButton)
TAVRIX_UI_ELEMENT(Platform::Animator, rewardAnimator)  // the gift present of the level-complete screen

// --- in-ride progress bar ---
TAVRIX_UI_ELEMENT(Platform::Transform, progressImageContainer)  // parent of the per-checkpoint segments
TAVRIX_UI_ELEMENT(Platform::Text, currentLevelText)
TAVRIX_UI_ELEMENT(Platform::Text, nextLevelText)

// --- level-complete screen ---
TAVRIX_UI_ELEMENT(Platform::Image, collectButtonImage)  // the multiply button

// --- daily challenges screen (the challenges fill it) ---
TAVRIX_UI_ELEMENT(Platform::SceneObject, challengePanelsContainer)
TAVRIX_UI_ELEMENT(Platform::Text, challengeTimer)
TAVRIX_UI_ELEMENT(Platform::Toggle, challengeToggle)
TAVRIX_UI_ELEMENT(Platform::Text, challengeCompleteText)
TAVRIX_UI_ELEMENT(Platform::Image, challengeCompleteButtonImage)
TAVRIX_UI_ELEMENT(Platform::SceneObject, resetChallengesButton)
TAVRIX_UI_ELEMENT(Platform::SceneObject, bonusPanel)
TAVRIX_UI_ELEMENT(Platform::Image, challengesButtonNotification)  // dot on the daily-challenges button (its parent)

// --- level-complete screen, continued ---
TAVRIX_UI_ELEMENT(Platform::Text, coinsTextLevelFinish)
TAVRIX_UI_ELEMENT(Platform::Text, collectText)
TAVRIX_UI_ELEMENT(Platform::Text, collectMultiplierText)
TAVRIX_UI_ELEMENT(Platform::Image, levelFinishedTimerFill)  // radial fill of the countdown to the next level
TAVRIX_UI_ELEMENT(Platform::CanvasGroup, nextRewardLevelCompleteCanvasGroup)
TAVRIX_UI_ELEMENT(Platform::CanvasGroup, rewardedButtonLevelCompleteCanvasGroup)
TAVRIX_UI_ELEMENT(Platform::CanvasGroup, cashPanelLevelCompleteCanvasGroup)
TAVRIX_UI_ELEMENT(Platform::SceneObject, moneyFXGift)
TAVRIX_UI_ELEMENT(Platform::SceneObject, continueButtonLevelComplete)
TAVRIX_UI_ELEMENT(Platform::Transform, coinImageLevelComplete)  // target of coins flying on the level-complete screen
TAVRIX_UI_ELEMENT(Platform::Text, coinsTextLevelComplete)       // wallet on the level-complete screen
TAVRIX_UI_ELEMENT(Platform::Text, nextRewardProgressText)
TAVRIX_UI_ELEMENT(Platform::Slider, nextRewardProgressSlider)

// --- game over ---
TAVRIX_UI_ELEMENT(Platform::Text, quoteText)
TAVRIX_UI_ELEMENT(Platform::SceneObject, skipLevelButton)

// --- HUD ---
TAVRIX_UI_ELEMENT(Platform::Transform, coinImage)  // target of flying coins; its parent is the coin panel
TAVRIX_UI_ELEMENT(Platform::Text, coinsText)
TAVRIX_UI_ELEMENT(Platform::Text, timerText)
TAVRIX_UI_ELEMENT(Platform::Text, potentialMoneyText)
TAVRIX_UI_ELEMENT(Platform::Button, acceptConsentButton)
TAVRIX_UI_ELEMENT(Platform::SceneObject, brakeText)  // the release-to-brake hint
TAVRIX_UI_ELEMENT(Platform::Text, levelName)
TAVRIX_UI_ELEMENT(Platform::SceneObject, levelButtonsContainer)  // developer level buttons
